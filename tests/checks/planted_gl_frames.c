// A tiny GL program for the tests of scripts/checks/gl-calls.sh (tests/scripts/checks/gl_calls_test.py): it
// stands in for bench_race_frame (the same options: --warm-up N --frames N [--lowest] [--title]), swaps the
// buffers of a small window once to open, then once per warm-up and measured frame, and in each frame makes the calls
// PLANT names (comma-separated):
//   read-back       glReadPixels into client memory       pack-read    glReadPixels into a pixel-pack buffer
//   texture-read    glGetTexImage into client memory      finish       glFinish
//   query-result    glGetQueryObjectuiv                   map-read     glMapBufferRange for reading
//   map-write       glMapBufferRange for writing          queries=N    N glGetIntegerv calls
//   loaded-queries=N  N glGetUniformLocation calls, loaded through glXGetProcAddress
//   uploads=N       N glBufferData calls on one buffer
//   attach          glFramebufferTexture2D, loaded through glXGetProcAddress
//   texture-parameter  glTexParameteri, linked by name
//   made-buffer     a buffer made and deleted (glGenBuffers, glDeleteBuffers, loaded through glXGetProcAddress)
//   made-texture    a texture made and deleted (glGenTextures, glDeleteTextures, linked by name)
// The buffers of the pack-read, map and uploads plants are made once, in the first frame that uses them.
// PLANT_WARM_UP=1 plants them in the warm-up frames only.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Opens a small GL window and repeats a frame of clear, planted calls and swap, so that a tool
// watching GL calls has known ones to find. main reads the frame counts from the options and the
// plant list from the environment, makes a context current, then hands the list to PlantCalls in
// each frame that should carry plants. PlantCalls asks Planted about one name after another and
// issues the matching calls in a fixed order, whatever the order in the list. Entry points not
// linked by name come from Load, which ends the program with status 1 when a lookup gives nothing.
// A current context is needed before PlantCalls runs.
static void* Load(const char* name)
{
    void* function = (void*)glXGetProcAddress((const GLubyte*)name);
    if (NULL == function)
    {
        fprintf(stderr, "planted_gl_frames: no %s\n", name);
        exit(1);
    }
    return function;
}

// Finds name in the comma-separated list and accepts it only as a whole entry: it must start the
// list or follow a comma, and end at '=', a comma or the end. In "loaded-queries=3" the text
// "queries" follows '-', so it does not count as planted. Only the first match is examined. The
// count is meaningful only after a nonzero return.
static int Planted(const char* plant, const char* name, int* count)
{
    const char* found = strstr(plant, name);
    if (NULL == found || (found != plant && ',' != found[-1]))
    {
        return 0;
    }
    const char* after = found + strlen(name);
    // "uploads=3" gives 3 and a bare "uploads" gives 1. The '=' form is accepted for every name,
    // but plants that make a single set of calls ignore the number.
    if ('=' == *after)
    {
        *count = atoi(after + 1);
        return 1;
    }
    *count = 1;
    return ',' == *after || '\0' == *after;
}

static void PlantCalls(const char* plant)
{
    // 16 by 16 pixels of 4 bytes, 1024 in all, which is what each RGBA read below writes. It also
    // supplies the image for the texture-read plant.
    static unsigned char pixels[4 * 16 * 16];
    int count = 0;
    if (Planted(plant, "read-back", &count))
    {
        glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    if (Planted(plant, "pack-read", &count))
    {
        PFNGLGENBUFFERSPROC genBuffers = (PFNGLGENBUFFERSPROC)Load("glGenBuffers");
        PFNGLBINDBUFFERPROC bindBuffer = (PFNGLBINDBUFFERPROC)Load("glBindBuffer");
        PFNGLBUFFERDATAPROC bufferData = (PFNGLBUFFERDATAPROC)Load("glBufferData");
        static GLuint buffer = 0;
        // glGenBuffers never hands out 0, so 0 means not made yet. The static keeps the buffer for
        // later frames, and each block that has one keeps its own.
        if (0 == buffer)
        {
            genBuffers(1, &buffer);
        }
        bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        bufferData(GL_PIXEL_PACK_BUFFER, sizeof(pixels), NULL, GL_STREAM_READ);
        // With a pixel-pack buffer bound, the last argument is an offset into that buffer, so NULL
        // means its start and not a client address.
        glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        // Left bound, the buffer would turn the client pointers of texture-read below, and of
        // read-back in the next frame, into buffer offsets.
        bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    if (Planted(plant, "texture-read", &count))
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The texture needs a level 0 image before there is anything to read back from it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glDeleteTextures(1, &texture);
    }
    if (Planted(plant, "finish", &count))
    {
        glFinish();
    }
    if (Planted(plant, "query-result", &count))
    {
        PFNGLGENQUERIESPROC genQueries = (PFNGLGENQUERIESPROC)Load("glGenQueries");
        PFNGLBEGINQUERYPROC beginQuery = (PFNGLBEGINQUERYPROC)Load("glBeginQuery");
        PFNGLENDQUERYPROC endQuery = (PFNGLENDQUERYPROC)Load("glEndQuery");
        PFNGLGETQUERYOBJECTUIVPROC result = (PFNGLGETQUERYOBJECTUIVPROC)Load("glGetQueryObjectuiv");
        GLuint query = 0;
        GLuint samples = 0;
        genQueries(1, &query);
        beginQuery(GL_SAMPLES_PASSED, query);
        endQuery(GL_SAMPLES_PASSED);
        // Asking for GL_QUERY_RESULT waits until the result is available, so this call can stall
        // on the GPU.
        result(query, GL_QUERY_RESULT, &samples);
    }
    // One block serves both map plants. When both are listed, the || stops at map-read and a
    // single mapping for reading is made.
    const int mapRead = Planted(plant, "map-read", &count);
    if (mapRead || Planted(plant, "map-write", &count))
    {
        PFNGLGENBUFFERSPROC genBuffers = (PFNGLGENBUFFERSPROC)Load("glGenBuffers");
        PFNGLBINDBUFFERPROC bindBuffer = (PFNGLBINDBUFFERPROC)Load("glBindBuffer");
        PFNGLBUFFERDATAPROC bufferData = (PFNGLBUFFERDATAPROC)Load("glBufferData");
        PFNGLMAPBUFFERRANGEPROC map = (PFNGLMAPBUFFERRANGEPROC)Load("glMapBufferRange");
        PFNGLUNMAPBUFFERPROC unmap = (PFNGLUNMAPBUFFERPROC)Load("glUnmapBuffer");
        static GLuint buffer = 0;
        if (0 == buffer)
        {
            genBuffers(1, &buffer);
        }
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        bufferData(GL_ARRAY_BUFFER, 64, NULL, GL_STREAM_DRAW);
        // The returned pointer is dropped, because only the call matters here. The invalidate bit
        // goes with writing alone: GL refuses it together with GL_MAP_READ_BIT.
        map(GL_ARRAY_BUFFER, 0, 64,
            mapRead ? GL_MAP_READ_BIT : GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        unmap(GL_ARRAY_BUFFER);
        bindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (Planted(plant, "queries", &count))
    {
        for (int index = 0; index < count; ++index)
        {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
        }
    }
    if (Planted(plant, "uploads", &count))
    {
        PFNGLGENBUFFERSPROC genBuffers = (PFNGLGENBUFFERSPROC)Load("glGenBuffers");
        PFNGLBINDBUFFERPROC bindBuffer = (PFNGLBINDBUFFERPROC)Load("glBindBuffer");
        PFNGLBUFFERDATAPROC bufferData = (PFNGLBUFFERDATAPROC)Load("glBufferData");
        static GLuint buffer = 0;
        if (0 == buffer)
        {
            genBuffers(1, &buffer);
        }
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        for (int index = 0; index < count; ++index)
        {
            // Each call gives the same buffer a new 64-byte store with no data copied, so
            // "uploads=3" makes three glBufferData calls between one bind and one unbind.
            bufferData(GL_ARRAY_BUFFER, 64, NULL, GL_STREAM_DRAW);
        }
        bindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (Planted(plant, "made-buffer", &count))
    {
        PFNGLGENBUFFERSPROC genBuffers = (PFNGLGENBUFFERSPROC)Load("glGenBuffers");
        PFNGLDELETEBUFFERSPROC deleteBuffers = (PFNGLDELETEBUFFERSPROC)Load("glDeleteBuffers");
        GLuint buffer = 0;
        genBuffers(1, &buffer);
        deleteBuffers(1, &buffer);
    }
    if (Planted(plant, "made-texture", &count))
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glDeleteTextures(1, &texture);
    }
    if (Planted(plant, "attach", &count))
    {
        PFNGLGENFRAMEBUFFERSPROC genFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)Load("glGenFramebuffers");
        PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)Load("glBindFramebuffer");
        PFNGLFRAMEBUFFERTEXTURE2DPROC attach = (PFNGLFRAMEBUFFERTEXTURE2DPROC)Load("glFramebufferTexture2D");
        PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers =
            (PFNGLDELETEFRAMEBUFFERSPROC)Load("glDeleteFramebuffers");
        GLuint framebuffer = 0;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        genFramebuffers(1, &framebuffer);
        bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Needs a framebuffer of its own bound, since textures cannot be attached to the default
        // one.
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Back to the window's framebuffer, which the next frame's glClear is meant for.
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        deleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    if (Planted(plant, "texture-parameter", &count))
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glDeleteTextures(1, &texture);
    }
    if (Planted(plant, "loaded-queries", &count))
    {
        PFNGLGETUNIFORMLOCATIONPROC location = (PFNGLGETUNIFORMLOCATIONPROC)Load("glGetUniformLocation");
        for (int index = 0; index < count; ++index)
        {
            // 0 names no program, so GL records an error instead of finding a uniform. Nothing
            // here reads the error or the result.
            location(0, "uMissing");
        }
    }
}

int main(int argc, char** argv)
{
    int warmUp = 0;
    int frames = 0;
    // Stops one short of the end so that argv[index + 1] is always an argument; an option in last
    // place is passed over. Unknown arguments are skipped without complaint.
    for (int index = 1; index + 1 < argc; ++index)
    {
        if (0 == strcmp(argv[index], "--warm-up"))
        {
            warmUp = atoi(argv[index + 1]);
        }
        else if (0 == strcmp(argv[index], "--frames"))
        {
            frames = atoi(argv[index + 1]);
        }
    }
    const char* plant = getenv("PLANT");
    // Only the variable's presence counts, not its value.
    const int warmUpOnly = NULL != getenv("PLANT_WARM_UP");
    Display* display = XOpenDisplay(NULL);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual =
        NULL == display ? NULL : glXChooseVisual(display, DefaultScreen(display), attributes);
    if (NULL == visual)
    {
        fprintf(stderr, "planted_gl_frames: no display or visual\n");
        return 1;
    }
    XSetWindowAttributes windowAttributes = {0};
    // A window whose visual differs from its parent's cannot inherit the parent's colormap, so it
    // gets one made for the chosen visual.
    windowAttributes.colormap =
        XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    const Window window =
        XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 64, 64, 0, visual->depth,
                      InputOutput, visual->visual, CWColormap, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, NULL, True);
    glXMakeCurrent(display, window, context);
    glXSwapBuffers(display, window);
    // Frames count from 1, warm-up first: with 2 warm-up and 3 measured frames the loop runs 1 to
    // 5, six swaps with the opening one, and warm-up-only plants appear in frames 1 and 2.
    for (int frame = 1; frame <= warmUp + frames; ++frame)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        if (NULL != plant && (!warmUpOnly || frame <= warmUp))
        {
            PlantCalls(plant);
        }
        glXSwapBuffers(display, window);
    }
    // A context that is still current is not destroyed until it is released, so it is let go
    // before glXDestroyContext and before its window goes.
    glXMakeCurrent(display, None, NULL);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
