// What the GL preload libraries of the benchmarks and checks share (pass_probe.c, gl_call_count.c): the real
// function behind a name they replace, and the driver's own glXGetProcAddress(ARB). The game loads most GL
// entry points through glXGetProcAddress (GLEW); a preload hands its wrappers out there. GL 1.1 calls and
// glXSwapBuffers are linked directly and are replaced by name.
#pragma once

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*ProcAddress)(void);
typedef ProcAddress (*GetProcAddress)(const GLubyte*);

// The next definition of name after the preload's own; a preload that cannot reach it cannot work at all.
static void* RealFunction(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (NULL == function)
    {
        fprintf(stderr, "gl preload: no %s\n", name);
        abort();
    }
    return function;
}

// The driver's answer to glXGetProcAddress (lookupName "glXGetProcAddress") or its ARB form for name.
static ProcAddress RealProcAddress(const char* lookupName, const GLubyte* name)
{
    static GetProcAddress realLookup[2];
    const int arb = NULL != strstr(lookupName, "ARB");
    if (NULL == realLookup[arb])
    {
        realLookup[arb] = (GetProcAddress)RealFunction(lookupName);
    }
    return realLookup[arb](name);
}
