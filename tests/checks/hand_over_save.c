// Hand-over save: a preload library for the check of an error of the audio thread
// (scripts/checks/player-files.sh). A thread that meets a fatal error hands it over to the main thread, which
// ends the program at its next look for one; saving must stop at the hand-over itself, because the main
// thread runs on until that look. The game itself saves nothing in that stretch, which is the rest of one
// frame, so the check cannot see whether saving stopped there. This library makes the main thread save in it,
// on cue:
//
// With HAND_OVER_SAVE naming a folder, once the file "armed" is in it, the main thread's next look for window
// events (XPending, which comes right after the frame's look for a handed-over error) writes "held" and waits
// there until another thread waits to be ended (pause(), as a thread does once it has handed its error over).
// It then calls the game's own settings save (Vantorra::SaveUserSettings, found in the program's symbol
// table), writes "saved" or "not saved", and goes on: the frame ends the program at its next look. A
// hand-over that does not come within a minute writes "no hand-over" instead, and the game goes on unheld.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef int (*Pending)(Display*);
typedef int (*Pause)(void);
typedef _Bool (*Save)(void);

static const char* const kSaveSymbol = "_ZN8Vantorra16SaveUserSettingsEv";
static const int kHandOverLimitTenths = 600;

static int handedOver;
static int done;

static int IsMainThread(void)
{
    return syscall(SYS_gettid) == getpid();
}

static void Note(const char* name)
{
    const char* folder = getenv("HAND_OVER_SAVE");
    char path[4096];
    snprintf(path, sizeof(path), "%s/%s", folder, name);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0)
    {
        close(file);
    }
}

static int IsArmed(void)
{
    const char* folder = getenv("HAND_OVER_SAVE");
    char path[4096];
    if (NULL == folder || done)
    {
        return 0;
    }
    snprintf(path, sizeof(path), "%s/armed", folder);
    return 0 == access(path, F_OK);
}

// The address of a function of the program itself, which the dynamic symbol table does not list: its offset
// from the program's symbol table, moved by where the program was loaded.
static int FindProgramBase(struct dl_phdr_info* info, size_t size, void* base)
{
    (void)size;
    *(ElfW(Addr)*)base = info->dlpi_addr;
    return 1;
}

static void* FindProgramFunction(const char* name)
{
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (file < 0 || 0 != fstat(file, &status))
    {
        return NULL;
    }
    const unsigned char* image = mmap(NULL, (size_t)status.st_size, PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (MAP_FAILED == image)
    {
        return NULL;
    }
    const ElfW(Ehdr)* header = (const ElfW(Ehdr)*)image;
    const ElfW(Shdr)* sections = (const ElfW(Shdr)*)(image + header->e_shoff);
    void* found = NULL;
    for (int index = 0; index < header->e_shnum && NULL == found; ++index)
    {
        if (SHT_SYMTAB != sections[index].sh_type)
        {
            continue;
        }
        const ElfW(Sym)* symbols = (const ElfW(Sym)*)(image + sections[index].sh_offset);
        const char* names = (const char*)(image + sections[sections[index].sh_link].sh_offset);
        const size_t count = sections[index].sh_size / sizeof(ElfW(Sym));
        for (size_t symbol = 0; symbol < count; ++symbol)
        {
            if (STT_FUNC == ELF64_ST_TYPE(symbols[symbol].st_info) && 0 != symbols[symbol].st_value &&
                0 == strcmp(names + symbols[symbol].st_name, name))
            {
                ElfW(Addr) base = 0;
                dl_iterate_phdr(FindProgramBase, &base);
                found = (void*)(base + symbols[symbol].st_value);
                break;
            }
        }
    }
    munmap((void*)image, (size_t)status.st_size);
    return found;
}

static void SaveAfterHandOver(void)
{
    done = 1;
    Note("held");
    const struct timespec tenth = {0, 100000000};
    for (int tenths = 0; !__atomic_load_n(&handedOver, __ATOMIC_ACQUIRE) && tenths < kHandOverLimitTenths;
         ++tenths)
    {
        nanosleep(&tenth, NULL);
    }
    if (!__atomic_load_n(&handedOver, __ATOMIC_ACQUIRE))
    {
        Note("no hand-over");
        return;
    }
    Save save = (Save)FindProgramFunction(kSaveSymbol);
    if (NULL == save)
    {
        Note("no save function");
        return;
    }
    Note(save() ? "saved" : "not saved");
}

int XPending(Display* display)
{
    static Pending realPending;
    if (NULL == realPending)
    {
        realPending = (Pending)dlsym(RTLD_NEXT, "XPending");
        if (NULL == realPending)
        {
            abort();
        }
    }
    if (IsMainThread() && IsArmed())
    {
        SaveAfterHandOver();
    }
    return realPending(display);
}

int pause(void)
{
    if (!IsMainThread())
    {
        __atomic_store_n(&handedOver, 1, __ATOMIC_RELEASE);
    }
    static Pause realPause;
    if (NULL == realPause)
    {
        realPause = (Pause)dlsym(RTLD_NEXT, "pause");
        if (NULL == realPause)
        {
            abort();
        }
    }
    return realPause();
}
