/* A preloaded library that watches the window host from outside: every SDL_RenderPresent is
 * logged with its CLOCK_MONOTONIC time in nanoseconds and how much of the frame last uploaded
 * with SDL_UpdateTexture was lit. Nothing of the host is changed or rebuilt.
 *
 * Build: cc -shared -fPIC -O2 -o present_probe.so tools/present_probe.c -ldl
 * Use:   ZEPHA_PROBE_LOG=presents.log LD_PRELOAD=./present_probe.so zepha ...
 * Each log line: "present NANOSECONDS LIT": LIT is how many pixels of the frame last uploaded
 * were not black. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Rect SDL_Rect;

static FILE* probe_log;
static long frame_lit;

static FILE* log_file(void) {
    if (probe_log == NULL) {
        const char* path = getenv("ZEPHA_PROBE_LOG");
        probe_log = fopen(path != NULL ? path : "/dev/stderr", "w");
    }
    return probe_log;
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static int (*real)(SDL_Texture*, const SDL_Rect*, const void*, int);
    if (real == NULL) {
        real = (int (*)(SDL_Texture*, const SDL_Rect*, const void*, int))dlsym(RTLD_NEXT,
                                                                               "SDL_UpdateTexture");
    }
    /* The window host uploads whole 640 x 400 frames of 0x00RRGGBB. */
    if (rect == NULL && pitch == 640 * 4) {
        const uint32_t* pixel = (const uint32_t*)pixels;
        frame_lit = 0;
        for (int i = 0; i < 640 * 400; ++i) {
            frame_lit += (pixel[i] & 0xFFFFFF) != 0;
        }
    }
    return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (real == NULL) {
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    real(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* out = log_file();
    if (out != NULL) {
        fprintf(out, "present %lld %ld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                frame_lit);
        fflush(out);
    }
}
