// GL call count: a preload library for the GL call check (scripts/checks/gl-calls.sh) that counts, frame by
// frame, the GL calls a steady frame must not make:
// - waits: calls that make the processor wait for the GPU: glFinish, glClientWaitSync, query results
//   (glGetQueryObject*), buffer reads (glGet(Named)BufferSubData, a buffer mapped for reading) and pixels
//   read into client memory (glReadPixels, glGet(n)TexImage, glGetTexture(Sub)Image with no pixel-pack
//   buffer bound; the compressed forms always);
// - queries: every other glGet* and glIs* call, glCheck(Named)FramebufferStatus and glGetError. Each asks
//   the driver for state; a threaded driver (Mesa's glthread, the threaded modes of the proprietary
//   drivers) must first finish every call queued before it.
// - uploads: buffers mapped for writing (glMap(Named)Buffer(Range)) and buffers (re)specified
//   (glBufferData, glNamedBufferData): a map returns its pointer only once a threaded driver has caught
//   up, and a re-specified buffer is new storage each time.
// - attachments: textures or render buffers attached to a framebuffer (glFramebufferTexture*,
//   glFramebufferRenderbuffer and their glNamedFramebuffer* forms): a framebuffer whose attachments do not
//   change needs none after it is made, and each one makes the driver judge the framebuffer afresh.
// - parameters: texture and sampler parameters set (glTexParameter*, glTextureParameter*,
//   glSamplerParameter*): set when the texture or sampler is made, they need no call in a steady frame.
// - creations: GL objects made or deleted (glGen*, glCreate*, glDelete*; not glGenerate*Mipmap nor the
//   fences' glDeleteSync): buffers, arrays, textures and programs belong to the graphics context, made
//   once; one made and dropped per frame is new storage each time.
// A frame ends at glXSwapBuffers. GL_CALL_COUNT_SKIP is the number of swaps before counting starts;
// GL_CALL_COUNT_FILE names the report, written when the program ends: "frames N", one line "frame I
// queries Q waits W uploads U attachments A parameters P creations C" per counted frame, then one line
// "query|wait|upload|attachment|parameter|creation NAME CALLS" per function called in them.
//
// Every call is counted without knowing its signature: each function the program looks up gets a
// slot, a few instructions that count the call and jump on to the driver's function with the arguments
// untouched (x86-64 only). The calls whose arguments decide whether they wait have wrappers of their own.
#include "gl_preload.h"

#include <GL/glext.h>
#include <GL/glx.h>

#if !defined(__x86_64__)
#error "the GL call count's slots are written for x86-64"
#endif

enum
{
    kSlots = 1024,
    kSlotBytes = 16,
    kMaxFrames = 4096,
    kNameLength = 48
};

typedef enum
{
    kNotCounted,
    kQuery,
    kWait,
    kUpload,
    kAttachment,
    kParameter,
    kCreation
} Kind;

// Read by the slots' instructions below.
__attribute__((visibility("hidden"))) unsigned long slotCalls[kSlots];
__attribute__((visibility("hidden"))) void* slotTargets[kSlots];
extern char countingSlots[];

// Each slot: count the call, then jump to the real function; 14 bytes padded to kSlotBytes.
__asm__(".text\n"
        ".balign 16\n"
        ".globl countingSlots\n"
        ".hidden countingSlots\n"
        "countingSlots:\n"
        ".set slot, 0\n"
        ".rept 1024\n"
        "lock incq slotCalls+8*slot(%rip)\n"
        "jmp *slotTargets+8*slot(%rip)\n"
        ".balign 16\n"
        ".set slot, slot+1\n"
        ".endr\n");

static char slotNames[kSlots][kNameLength];
static Kind slotKinds[kSlots];
static int slotCount;
static unsigned long slotTotals[kSlots];
static long framesCounted;
static long swapsToSkip = -1;
static unsigned frameQueries[kMaxFrames];
static unsigned frameWaits[kMaxFrames];
static unsigned frameUploads[kMaxFrames];
static unsigned frameAttachments[kMaxFrames];
static unsigned frameParameters[kMaxFrames];
static unsigned frameCreations[kMaxFrames];

static int StartsWith(const char* name, const char* prefix)
{
    return 0 == strncmp(name, prefix, strlen(prefix));
}

static Kind KindOf(const char* name)
{
    static const char* const waits[] = {"glFinish",           "glClientWaitSync",        "glGetQueryObject",
                                        "glGetBufferSubData", "glGetNamedBufferSubData", "glGetCompressedTex",
                                        "glGetnCompressedTex"};
    for (size_t index = 0; index < sizeof(waits) / sizeof(waits[0]); ++index)
    {
        if (StartsWith(name, waits[index]))
        {
            return kWait;
        }
    }
    if (StartsWith(name, "glBufferData") || StartsWith(name, "glNamedBufferData"))
    {
        return kUpload;
    }
    if (StartsWith(name, "glFramebufferTexture") || StartsWith(name, "glNamedFramebufferTexture") ||
        StartsWith(name, "glFramebufferRenderbuffer") || StartsWith(name, "glNamedFramebufferRenderbuffer"))
    {
        return kAttachment;
    }
    if (StartsWith(name, "glTexParameter") || StartsWith(name, "glTextureParameter") ||
        StartsWith(name, "glSamplerParameter"))
    {
        return kParameter;
    }
    if ((StartsWith(name, "glGen") && !StartsWith(name, "glGenerate")) || StartsWith(name, "glCreate") ||
        (StartsWith(name, "glDelete") && !StartsWith(name, "glDeleteSync")))
    {
        return kCreation;
    }
    if (StartsWith(name, "glGet") || StartsWith(name, "glIs") ||
        (StartsWith(name, "glCheck") && NULL != strstr(name, "FramebufferStatus")))
    {
        return kQuery;
    }
    return kNotCounted;
}

// The slot of name, made on its first use; -1 when all are taken.
static int SlotOf(const char* name, Kind kind)
{
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (0 == strcmp(slotNames[slot], name))
        {
            return slot;
        }
    }
    if (kSlots == slotCount || strlen(name) >= kNameLength)
    {
        fprintf(stderr, "gl_call_count: no slot for %s\n", name);
        return -1;
    }
    snprintf(slotNames[slotCount], kNameLength, "%s", name);
    slotKinds[slotCount] = kind;
    return slotCount++;
}

static void Count(int slot)
{
    if (slot >= 0)
    {
        __atomic_fetch_add(&slotCalls[slot], 1, __ATOMIC_RELAXED);
    }
}

// The calls whose arguments decide.

static GLint PackBuffer(void)
{
    static void (*getIntegerv)(GLenum, GLint*);
    if (NULL == getIntegerv)
    {
        getIntegerv = (void (*)(GLenum, GLint*))RealFunction("glGetIntegerv");
    }
    GLint buffer = 0;
    getIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &buffer);
    return buffer;
}

// A call counted under one of two names by its arguments: name, or name and ":" and suffix; slots caches the
// two slots (plus one; 0 is not looked up yet).
static void CountEither(const char* name, int useSuffix, const char* suffix, Kind kind, Kind suffixKind,
                        int slots[2])
{
    if (0 == slots[useSuffix])
    {
        char counted[kNameLength];
        snprintf(counted, sizeof(counted), "%s%s%s", name, useSuffix ? ":" : "", useSuffix ? suffix : "");
        slots[useSuffix] = 1 + SlotOf(counted, useSuffix ? suffixKind : kind);
    }
    Count(slots[useSuffix] - 1);
}

// Pixels go to client memory, and the call waits for them, unless a pixel-pack buffer takes them.
static void CountPixelRead(const char* name, int slots[2])
{
    CountEither(name, 0 != PackBuffer(), "pack-buffer", kWait, kNotCounted, slots);
}

// Mapped for reading, the buffer's contents must be there first; mapped for writing only, they need not,
// but the pointer still comes back only once a threaded driver has caught up.
static void CountMap(const char* name, int reads, int slots[2])
{
    CountEither(name, reads, "read", kUpload, kWait, slots);
}

static int MapsForReading(GLenum access)
{
    return GL_WRITE_ONLY != access;
}

static int RangeMapsForReading(GLbitfield access)
{
    return 0 != (access & GL_MAP_READ_BIT);
}

typedef void (*ReadPixelsFunction)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
typedef void (*ReadnPixelsFunction)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLsizei, void*);
typedef void (*GetTexImageFunction)(GLenum, GLint, GLenum, GLenum, void*);
typedef void (*GetnTexImageFunction)(GLenum, GLint, GLenum, GLenum, GLsizei, void*);
typedef void (*GetTextureImageFunction)(GLuint, GLint, GLenum, GLenum, GLsizei, void*);
typedef void (*GetTextureSubImageFunction)(GLuint, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei,
                                           GLenum, GLenum, GLsizei, void*);
typedef void* (*MapBufferFunction)(GLenum, GLenum);
typedef void* (*MapBufferRangeFunction)(GLenum, GLintptr, GLsizeiptr, GLbitfield);
typedef void* (*MapNamedBufferFunction)(GLuint, GLenum);
typedef void* (*MapNamedBufferRangeFunction)(GLuint, GLintptr, GLsizeiptr, GLbitfield);

static ReadnPixelsFunction realReadnPixels;
static GetnTexImageFunction realGetnTexImage;
static GetTextureImageFunction realGetTextureImage;
static GetTextureSubImageFunction realGetTextureSubImage;
static MapBufferFunction realMapBuffer;
static MapBufferRangeFunction realMapBufferRange;
static MapNamedBufferFunction realMapNamedBuffer;
static MapNamedBufferRangeFunction realMapNamedBufferRange;

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    static ReadPixelsFunction real;
    if (NULL == real)
    {
        real = (ReadPixelsFunction)RealFunction("glReadPixels");
    }
    static int slots[2];
    CountPixelRead("glReadPixels", slots);
    real(x, y, width, height, format, type, pixels);
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
{
    static GetTexImageFunction real;
    if (NULL == real)
    {
        real = (GetTexImageFunction)RealFunction("glGetTexImage");
    }
    static int slots[2];
    CountPixelRead("glGetTexImage", slots);
    real(target, level, format, type, pixels);
}

static void WrapReadnPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                            GLsizei size, void* pixels)
{
    static int slots[2];
    CountPixelRead("glReadnPixels", slots);
    realReadnPixels(x, y, width, height, format, type, size, pixels);
}

static void WrapGetnTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLsizei size,
                             void* pixels)
{
    static int slots[2];
    CountPixelRead("glGetnTexImage", slots);
    realGetnTexImage(target, level, format, type, size, pixels);
}

static void WrapGetTextureImage(GLuint texture, GLint level, GLenum format, GLenum type, GLsizei size,
                                void* pixels)
{
    static int slots[2];
    CountPixelRead("glGetTextureImage", slots);
    realGetTextureImage(texture, level, format, type, size, pixels);
}

static void WrapGetTextureSubImage(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                   GLsizei height, GLsizei depth, GLenum format, GLenum type, GLsizei size,
                                   void* pixels)
{
    static int slots[2];
    CountPixelRead("glGetTextureSubImage", slots);
    realGetTextureSubImage(texture, level, x, y, z, width, height, depth, format, type, size, pixels);
}

static void* WrapMapBuffer(GLenum target, GLenum access)
{
    static int slots[2];
    CountMap("glMapBuffer", MapsForReading(access), slots);
    return realMapBuffer(target, access);
}

static void* WrapMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    static int slots[2];
    CountMap("glMapBufferRange", RangeMapsForReading(access), slots);
    return realMapBufferRange(target, offset, length, access);
}

static void* WrapMapNamedBuffer(GLuint buffer, GLenum access)
{
    static int slots[2];
    CountMap("glMapNamedBuffer", MapsForReading(access), slots);
    return realMapNamedBuffer(buffer, access);
}

static void* WrapMapNamedBufferRange(GLuint buffer, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    static int slots[2];
    CountMap("glMapNamedBufferRange", RangeMapsForReading(access), slots);
    return realMapNamedBufferRange(buffer, offset, length, access);
}

typedef struct
{
    const char* name;
    ProcAddress wrapper;
    ProcAddress* real;
} Wrapped;

#define WRAP(name, wrapper, real)                                                                            \
    {                                                                                                        \
        name, (ProcAddress)wrapper, (ProcAddress*)&real                                                      \
    }
static const Wrapped wrapped[] = {
    WRAP("glReadnPixels", WrapReadnPixels, realReadnPixels),
    WRAP("glReadnPixelsARB", WrapReadnPixels, realReadnPixels),
    WRAP("glGetnTexImage", WrapGetnTexImage, realGetnTexImage),
    WRAP("glGetnTexImageARB", WrapGetnTexImage, realGetnTexImage),
    WRAP("glGetTextureImage", WrapGetTextureImage, realGetTextureImage),
    WRAP("glGetTextureSubImage", WrapGetTextureSubImage, realGetTextureSubImage),
    WRAP("glMapBuffer", WrapMapBuffer, realMapBuffer),
    WRAP("glMapBufferARB", WrapMapBuffer, realMapBuffer),
    WRAP("glMapBufferRange", WrapMapBufferRange, realMapBufferRange),
    WRAP("glMapNamedBuffer", WrapMapNamedBuffer, realMapNamedBuffer),
    WRAP("glMapNamedBufferRange", WrapMapNamedBufferRange, realMapNamedBufferRange),
};

// The function to hand out for name: a wrapper, a counting slot, or the driver's own.
static ProcAddress Counted(const char* name, ProcAddress function)
{
    if (NULL == function)
    {
        return function;
    }
    for (size_t index = 0; index < sizeof(wrapped) / sizeof(wrapped[0]); ++index)
    {
        if (0 == strcmp(name, wrapped[index].name))
        {
            *wrapped[index].real = function;
            return wrapped[index].wrapper;
        }
    }
    const Kind kind = KindOf(name);
    const int slot = kNotCounted == kind ? -1 : SlotOf(name, kind);
    if (slot < 0)
    {
        return function;
    }
    slotTargets[slot] = (void*)function;
    return (ProcAddress)(void*)(countingSlots + slot * kSlotBytes);
}

ProcAddress glXGetProcAddress(const GLubyte* name)
{
    return Counted((const char*)name, RealProcAddress("glXGetProcAddress", name));
}

ProcAddress glXGetProcAddressARB(const GLubyte* name)
{
    return Counted((const char*)name, RealProcAddress("glXGetProcAddressARB", name));
}

// The queries, waits, texture parameters and texture names of GL 1.1, linked by name: each is a slot of its own under the function's name,
// given its target when the library is loaded.
#define LINKED_SLOT(name, slot)                                                                              \
    __asm__(".text\n.globl " name "\n.type " name ", @function\n" name ":\n"                                 \
            "jmp countingSlots+" #slot "*16\n")
LINKED_SLOT("glGetIntegerv", 0);
LINKED_SLOT("glGetFloatv", 1);
LINKED_SLOT("glGetBooleanv", 2);
LINKED_SLOT("glGetDoublev", 3);
LINKED_SLOT("glGetError", 4);
LINKED_SLOT("glGetString", 5);
LINKED_SLOT("glGetPointerv", 6);
LINKED_SLOT("glGetTexParameterfv", 7);
LINKED_SLOT("glGetTexParameteriv", 8);
LINKED_SLOT("glGetTexLevelParameterfv", 9);
LINKED_SLOT("glGetTexLevelParameteriv", 10);
LINKED_SLOT("glIsEnabled", 11);
LINKED_SLOT("glIsTexture", 12);
LINKED_SLOT("glFinish", 13);
LINKED_SLOT("glTexParameteri", 14);
LINKED_SLOT("glTexParameterf", 15);
LINKED_SLOT("glTexParameteriv", 16);
LINKED_SLOT("glTexParameterfv", 17);
LINKED_SLOT("glGenTextures", 18);
LINKED_SLOT("glDeleteTextures", 19);
static const char* const linkedNames[] = {"glGetIntegerv",
                                          "glGetFloatv",
                                          "glGetBooleanv",
                                          "glGetDoublev",
                                          "glGetError",
                                          "glGetString",
                                          "glGetPointerv",
                                          "glGetTexParameterfv",
                                          "glGetTexParameteriv",
                                          "glGetTexLevelParameterfv",
                                          "glGetTexLevelParameteriv",
                                          "glIsEnabled",
                                          "glIsTexture",
                                          "glFinish",
                                          "glTexParameteri",
                                          "glTexParameterf",
                                          "glTexParameteriv",
                                          "glTexParameterfv",
                                          "glGenTextures",
                                          "glDeleteTextures"};

__attribute__((constructor)) static void TakeLinkedSlots(void)
{
    for (size_t index = 0; index < sizeof(linkedNames) / sizeof(linkedNames[0]); ++index)
    {
        const int slot = SlotOf(linkedNames[index], KindOf(linkedNames[index]));
        // A program without GL (a shell the library was also loaded into) never calls them.
        slotTargets[slot] = dlsym(RTLD_NEXT, linkedNames[index]);
    }
}

// Frames.

static void CountFrame(void)
{
    if (swapsToSkip < 0)
    {
        const char* skip = getenv("GL_CALL_COUNT_SKIP");
        swapsToSkip = NULL == skip ? 0 : atol(skip);
    }
    const int counted = 0 == swapsToSkip && framesCounted < kMaxFrames;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const unsigned long calls = __atomic_exchange_n(&slotCalls[slot], 0, __ATOMIC_RELAXED);
        if (!counted)
        {
            continue;
        }
        slotTotals[slot] += calls;
        if (kQuery == slotKinds[slot])
        {
            frameQueries[framesCounted] += (unsigned)calls;
        }
        else if (kWait == slotKinds[slot])
        {
            frameWaits[framesCounted] += (unsigned)calls;
        }
        else if (kUpload == slotKinds[slot])
        {
            frameUploads[framesCounted] += (unsigned)calls;
        }
        else if (kAttachment == slotKinds[slot])
        {
            frameAttachments[framesCounted] += (unsigned)calls;
        }
        else if (kParameter == slotKinds[slot])
        {
            frameParameters[framesCounted] += (unsigned)calls;
        }
        else if (kCreation == slotKinds[slot])
        {
            frameCreations[framesCounted] += (unsigned)calls;
        }
    }
    if (counted)
    {
        ++framesCounted;
    }
    else if (swapsToSkip > 0)
    {
        --swapsToSkip;
    }
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*real)(Display*, GLXDrawable);
    if (NULL == real)
    {
        real = (void (*)(Display*, GLXDrawable))RealFunction("glXSwapBuffers");
    }
    CountFrame();
    real(display, drawable);
}

__attribute__((destructor)) static void WriteReport(void)
{
    // Only a process that swapped writes (a shell the library was also loaded into has nothing to say).
    const char* path = getenv("GL_CALL_COUNT_FILE");
    FILE* file = NULL == path || swapsToSkip < 0 ? NULL : fopen(path, "w");
    if (NULL == file)
    {
        return;
    }
    fprintf(file, "frames %ld\n", framesCounted);
    for (long frame = 0; frame < framesCounted; ++frame)
    {
        fprintf(file, "frame %ld queries %u waits %u uploads %u attachments %u parameters %u creations %u\n",
                frame + 1, frameQueries[frame], frameWaits[frame], frameUploads[frame], frameAttachments[frame],
                frameParameters[frame], frameCreations[frame]);
    }
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (slotTotals[slot] > 0 && kNotCounted != slotKinds[slot])
        {
            static const char* const kinds[] = {"",           "query",     "wait",    "upload",
                                                "attachment", "parameter", "creation"};
            const char* kind = kinds[slotKinds[slot]];
            fprintf(file, "%s %s %lu\n", kind, slotNames[slot], slotTotals[slot]);
        }
    }
    fclose(file);
}
