// Pass probe: a preload library for bench/race_frame_passes.sh that shows where the main thread's processor
// time goes in each frame, pass by pass, without any change to the game. Meant for Mesa's software renderer
// drawing on the calling thread (LP_NUM_THREADS=0), so the pixel work of a pass is done, and timed, on the
// main thread when the pass is finished.
//
// A pass is a run of draws, clears or blits with the same program into the same framebuffer and viewport.
// Each such call waits for its own work (glFinish), so its pixels are drawn within the call and not at the
// next framebuffer bind or flush. A pass gets the thread's processor time from its first call to the return
// of its last; the time between two passes (uniforms, textures, buffers, the game's update) and before the
// first pass of a frame goes to "between"; the buffer swap has its own row. A program is named by the first comment line of
// its fragment shader's source (the game's shaders all start with one).
//
// PASS_PROBE_FILE names the report, written when the program ends: "frames N", then one line per pass,
// tab-separated: kind, program, framebuffer, viewport WxH, total ms, calls. PASS_PROBE_SKIP is the number of
// swaps before counting starts (the benchmark's start-up and warm-up frames).
//
// The game loads most GL entry points through glXGetProcAddress(ARB) (GLEW): those hand out the wrappers
// here. GL 1.1 calls and glXSwapBuffers are linked directly and are wrapped by name.
#include "gl_preload.h"

#include <GL/glx.h>
#include <time.h>

enum
{
    kMaxPasses = 512,
    kMaxNames = 8192,
    kNameLength = 64
};

typedef struct
{
    char kind[8];
    char program[kNameLength];
    unsigned framebuffer;
    int width;
    int height;
    double milliseconds;
    long calls;
} Pass;

static Pass passes[kMaxPasses];
static int passCount;
static long frames;
static long swapsToSkip = -1;
// Program and shader names by object id.
static char shaderNames[kMaxNames][kNameLength];
static char programNames[kMaxNames][kNameLength];
static unsigned currentProgram;
static unsigned drawFramebuffer;
// The open pass: its row, the thread time it started, and the time its last call returned.
static int openPass = -1;
static double openStarted;
static double lastReturned;
// The passes of the frame under way, counted once its swap comes (teardown after the last swap is not).
static double pending[kMaxPasses];
static long pendingCalls[kMaxPasses];

// The calling thread's processor time; with PASS_PROBE_CLOCK=process the whole process's, for a renderer
// drawing on threads of its own (each pass waits for its work, so its threads' time falls within it).
static double ThreadMilliseconds(void)
{
    static clockid_t clock = (clockid_t)-1;
    if ((clockid_t)-1 == clock)
    {
        const char* name = getenv("PASS_PROBE_CLOCK");
        clock = (NULL != name && 0 == strcmp(name, "process")) ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID;
    }
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void Finish(void)
{
    static void (*realFinish)(void);
    if (NULL == realFinish)
    {
        realFinish = (void (*)(void))RealFunction("glFinish");
    }
    realFinish();
}

static int FindPass(const char* kind, const char* program, unsigned framebuffer, int width, int height)
{
    for (int index = 0; index < passCount; ++index)
    {
        const Pass* pass = &passes[index];
        if (pass->framebuffer == framebuffer && pass->width == width && pass->height == height &&
            0 == strcmp(pass->kind, kind) && 0 == strcmp(pass->program, program))
        {
            return index;
        }
    }
    if (passCount == kMaxPasses)
    {
        return kMaxPasses - 1;
    }
    Pass* pass = &passes[passCount];
    snprintf(pass->kind, sizeof(pass->kind), "%s", kind);
    snprintf(pass->program, sizeof(pass->program), "%s", program);
    pass->framebuffer = framebuffer;
    pass->width = width;
    pass->height = height;
    return passCount++;
}

static void Charge(int pass, double milliseconds, long calls)
{
    pending[pass] += milliseconds;
    pendingCalls[pass] += calls;
}

// Ends the open pass: its queued work is done and timed now. Gives the time the call started.
static double ClosePass(double entered)
{
    if (openPass < 0)
    {
        return entered;
    }
    Finish();
    const double finished = ThreadMilliseconds();
    Charge(openPass, (lastReturned - openStarted) + (finished - entered), 0);
    openPass = -1;
    return finished;
}

static const char* ProgramName(unsigned program)
{
    static char unnamed[kNameLength];
    if (program < kMaxNames && '\0' != programNames[program][0])
    {
        return programNames[program];
    }
    snprintf(unnamed, sizeof(unnamed), "program %u", program);
    return unnamed;
}

// Called around every draw, clear and blit.
static void BeforeCall(const char* kind, int width, int height)
{
    const double entered = ThreadMilliseconds();
    if (width <= 0)
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    const char* program = 0 == strcmp(kind, "draw") ? ProgramName(currentProgram) : "-";
    const int pass = FindPass(kind, program, drawFramebuffer, width, height);
    if (pass != openPass)
    {
        const double started = ClosePass(entered);
        Charge(FindPass("between", "-", 0, 0, 0), started - lastReturned, 0);
        openPass = pass;
        openStarted = started;
    }
    pendingCalls[pass] += 1;
}

// The call's pixel work is done here, not at the next framebuffer bind or flush, which would fall between
// passes.
static void AfterCall(void)
{
    Finish();
    lastReturned = ThreadMilliseconds();
}

// Names.

static GLuint (*realCreateShader)(GLenum);
static void (*realShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
static void (*realAttachShader)(GLuint, GLuint);
static void (*realUseProgram)(GLuint);
static void (*realBindFramebuffer)(GLenum, GLuint);
static unsigned char fragmentShaders[kMaxNames];

static GLuint WrapCreateShader(GLenum type)
{
    const GLuint shader = realCreateShader(type);
    if (shader < kMaxNames)
    {
        fragmentShaders[shader] = GL_FRAGMENT_SHADER == type;
        shaderNames[shader][0] = '\0';
    }
    return shader;
}

// The first comment line of the source, up to a colon: "World high detail", "GVN Internal Bloom Down ...".
static void NameFromSource(char* name, const char* source)
{
    const char* comment = strstr(source, "//");
    if (NULL == comment)
    {
        return;
    }
    comment += 2;
    while (' ' == *comment)
    {
        ++comment;
    }
    size_t length = strcspn(comment, ":\n");
    if (length >= kNameLength)
    {
        length = kNameLength - 1;
    }
    memcpy(name, comment, length);
    name[length] = '\0';
}

static void WrapShaderSource(GLuint shader, GLsizei count, const GLchar* const* sources, const GLint* lengths)
{
    realShaderSource(shader, count, sources, lengths);
    if (shader < kMaxNames && count > 0 && NULL == lengths)
    {
        NameFromSource(shaderNames[shader], sources[0]);
    }
}

static void WrapAttachShader(GLuint program, GLuint shader)
{
    realAttachShader(program, shader);
    if (program < kMaxNames && shader < kMaxNames && fragmentShaders[shader])
    {
        memcpy(programNames[program], shaderNames[shader], kNameLength);
    }
}

static void WrapUseProgram(GLuint program)
{
    realUseProgram(program);
    currentProgram = program;
}

static void WrapBindFramebuffer(GLenum target, GLuint framebuffer)
{
    realBindFramebuffer(target, framebuffer);
    if (GL_FRAMEBUFFER == target || GL_DRAW_FRAMEBUFFER == target)
    {
        drawFramebuffer = framebuffer;
    }
}

// Draws, clears and blits loaded through glXGetProcAddress.

static void (*realDrawElementsInstanced)(GLenum, GLsizei, GLenum, const void*, GLsizei);
static void (*realDrawArraysInstanced)(GLenum, GLint, GLsizei, GLsizei);
static void (*realDrawRangeElements)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
static void (*realDrawElementsBaseVertex)(GLenum, GLsizei, GLenum, const void*, GLint);
static void (*realMultiDrawElements)(GLenum, const GLsizei*, GLenum, const void* const*, GLsizei);
static void (*realBlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
static void (*realClearBufferfv)(GLenum, GLint, const GLfloat*);
static void (*realClearBufferfi)(GLenum, GLint, GLfloat, GLint);
static void (*realClearTexImage)(GLuint, GLint, GLenum, GLenum, const void*);
static void (*realClearTexSubImage)(GLuint, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum,
                                    const void*);
static void (*realGenerateMipmap)(GLenum);

static void WrapDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n)
{
    BeforeCall("draw", 0, 0);
    realDrawElementsInstanced(mode, count, type, indices, n);
    AfterCall();
}

static void WrapDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei n)
{
    BeforeCall("draw", 0, 0);
    realDrawArraysInstanced(mode, first, count, n);
    AfterCall();
}

static void WrapDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                  const void* indices)
{
    BeforeCall("draw", 0, 0);
    realDrawRangeElements(mode, start, end, count, type, indices);
    AfterCall();
}

static void WrapDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base)
{
    BeforeCall("draw", 0, 0);
    realDrawElementsBaseVertex(mode, count, type, indices, base);
    AfterCall();
}

static void WrapMultiDrawElements(GLenum mode, const GLsizei* counts, GLenum type, const void* const* indices,
                                  GLsizei draws)
{
    BeforeCall("draw", 0, 0);
    realMultiDrawElements(mode, counts, type, indices, draws);
    AfterCall();
}

static void WrapBlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0, GLint u1, GLint v1,
                                GLbitfield mask, GLenum filter)
{
    BeforeCall("blit", abs(u1 - u0), abs(v1 - v0));
    realBlitFramebuffer(x0, y0, x1, y1, u0, v0, u1, v1, mask, filter);
    AfterCall();
}

static void WrapClearBufferfv(GLenum buffer, GLint index, const GLfloat* value)
{
    BeforeCall("clear", 0, 0);
    realClearBufferfv(buffer, index, value);
    AfterCall();
}

static void WrapClearBufferfi(GLenum buffer, GLint index, GLfloat depth, GLint stencil)
{
    BeforeCall("clear", 0, 0);
    realClearBufferfi(buffer, index, depth, stencil);
    AfterCall();
}

static void WrapClearTexImage(GLuint texture, GLint level, GLenum format, GLenum type, const void* data)
{
    BeforeCall("tclear", 0, 0);
    realClearTexImage(texture, level, format, type, data);
    AfterCall();
}

static void WrapClearTexSubImage(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                 GLsizei height, GLsizei depth, GLenum format, GLenum type, const void* data)
{
    BeforeCall("tclear", 0, 0);
    realClearTexSubImage(texture, level, x, y, z, width, height, depth, format, type, data);
    AfterCall();
}

static void WrapGenerateMipmap(GLenum target)
{
    BeforeCall("mipmap", 0, 0);
    realGenerateMipmap(target);
    AfterCall();
}

typedef struct
{
    const char* name;
    ProcAddress wrapper;
    ProcAddress* real;
} Wrapped;

#define WRAP(name, wrapper, real) {name, (ProcAddress)wrapper, (ProcAddress*)&real}
static const Wrapped wrapped[] = {
    WRAP("glCreateShader", WrapCreateShader, realCreateShader),
    WRAP("glShaderSource", WrapShaderSource, realShaderSource),
    WRAP("glAttachShader", WrapAttachShader, realAttachShader),
    WRAP("glUseProgram", WrapUseProgram, realUseProgram),
    WRAP("glBindFramebuffer", WrapBindFramebuffer, realBindFramebuffer),
    WRAP("glDrawElementsInstanced", WrapDrawElementsInstanced, realDrawElementsInstanced),
    WRAP("glDrawArraysInstanced", WrapDrawArraysInstanced, realDrawArraysInstanced),
    WRAP("glDrawRangeElements", WrapDrawRangeElements, realDrawRangeElements),
    WRAP("glDrawElementsBaseVertex", WrapDrawElementsBaseVertex, realDrawElementsBaseVertex),
    WRAP("glMultiDrawElements", WrapMultiDrawElements, realMultiDrawElements),
    WRAP("glBlitFramebuffer", WrapBlitFramebuffer, realBlitFramebuffer),
    WRAP("glClearBufferfv", WrapClearBufferfv, realClearBufferfv),
    WRAP("glClearBufferfi", WrapClearBufferfi, realClearBufferfi),
    WRAP("glClearTexImage", WrapClearTexImage, realClearTexImage),
    WRAP("glClearTexSubImage", WrapClearTexSubImage, realClearTexSubImage),
    WRAP("glGenerateMipmap", WrapGenerateMipmap, realGenerateMipmap),
};

static ProcAddress Lookup(const char* realName, const GLubyte* name)
{
    const ProcAddress function = RealProcAddress(realName, name);
    for (size_t index = 0; index < sizeof(wrapped) / sizeof(wrapped[0]); ++index)
    {
        if (NULL != function && 0 == strcmp((const char*)name, wrapped[index].name))
        {
            *wrapped[index].real = function;
            return wrapped[index].wrapper;
        }
    }
    return function;
}

ProcAddress glXGetProcAddress(const GLubyte* name)
{
    return Lookup("glXGetProcAddress", name);
}

ProcAddress glXGetProcAddressARB(const GLubyte* name)
{
    return Lookup("glXGetProcAddressARB", name);
}

// Calls linked by name.

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static void (*real)(GLenum, GLint, GLsizei);
    if (NULL == real)
    {
        real = (void (*)(GLenum, GLint, GLsizei))RealFunction("glDrawArrays");
    }
    BeforeCall("draw", 0, 0);
    real(mode, first, count);
    AfterCall();
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static void (*real)(GLenum, GLsizei, GLenum, const void*);
    if (NULL == real)
    {
        real = (void (*)(GLenum, GLsizei, GLenum, const void*))RealFunction("glDrawElements");
    }
    BeforeCall("draw", 0, 0);
    real(mode, count, type, indices);
    AfterCall();
}

void glClear(GLbitfield mask)
{
    static void (*real)(GLbitfield);
    if (NULL == real)
    {
        real = (void (*)(GLbitfield))RealFunction("glClear");
    }
    BeforeCall("clear", 0, 0);
    real(mask);
    AfterCall();
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    static void (*real)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    if (NULL == real)
    {
        real = (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))RealFunction("glReadPixels");
    }
    BeforeCall("read", width, height);
    real(x, y, width, height, format, type, pixels);
    AfterCall();
}

static void CountFrame(void)
{
    if (swapsToSkip < 0)
    {
        const char* skip = getenv("PASS_PROBE_SKIP");
        swapsToSkip = NULL == skip ? 0 : atol(skip);
    }
    if (swapsToSkip > 0)
    {
        --swapsToSkip;
    }
    else
    {
        ++frames;
        for (int index = 0; index < passCount; ++index)
        {
            passes[index].milliseconds += pending[index];
            passes[index].calls += pendingCalls[index];
        }
    }
    memset(pending, 0, sizeof(pending));
    memset(pendingCalls, 0, sizeof(pendingCalls));
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*real)(Display*, GLXDrawable);
    if (NULL == real)
    {
        real = (void (*)(Display*, GLXDrawable))RealFunction("glXSwapBuffers");
    }
    const double entered = ThreadMilliseconds();
    const double started = ClosePass(entered);
    Charge(FindPass("between", "-", 0, 0, 0), started - lastReturned, 0);
    real(display, drawable);
    Finish();
    lastReturned = ThreadMilliseconds();
    Charge(FindPass("swap", "-", 0, 0, 0), lastReturned - started, 1);
    CountFrame();
}

__attribute__((destructor)) static void WriteReport(void)
{
    // Only the process that drew writes (a shell the library was also loaded into has nothing to say).
    const char* path = getenv("PASS_PROBE_FILE");
    FILE* file = NULL == path || 0 == passCount ? NULL : fopen(path, "w");
    if (NULL == file)
    {
        return;
    }
    fprintf(file, "frames %ld\n", frames);
    for (int index = 0; index < passCount; ++index)
    {
        const Pass* pass = &passes[index];
        if (pass->calls > 0 || pass->milliseconds > 0.0)
        {
            fprintf(file, "%s\t%s\t%u\t%dx%d\t%.3f\t%ld\n", pass->kind, pass->program, pass->framebuffer,
                    pass->width, pass->height, pass->milliseconds, pass->calls);
        }
    }
    fclose(file);
}
