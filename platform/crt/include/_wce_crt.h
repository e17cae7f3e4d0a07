/*
 * _wce_crt.h - shared by the runtime's headers: the FILE type and the way
 * each standard name is bound to the layer's own function (a linker name
 * of its own, so the host's C library keeps its names for itself).
 */
#ifndef _WCE_CRT_H
#define _WCE_CRT_H

#include <stddef.h>

#ifdef __cplusplus
#define _WCE_BEGIN extern "C" {
#define _WCE_END }
#else
#define _WCE_BEGIN
#define _WCE_END
#endif

#define _WCE_NAME(name) __asm__("wce_" #name)

#ifndef NULL
#define NULL 0
#endif
#define EOF (-1)

typedef struct wce_file FILE;

#endif /* _WCE_CRT_H */
