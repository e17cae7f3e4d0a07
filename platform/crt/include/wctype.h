/*
 * wctype.h - the device runtime's wide character classes, for the program.
 */
#ifndef _WCE_WCTYPE_H
#define _WCE_WCTYPE_H

#include <_wce_crt.h>

/* As wide as the compiler takes it for its built-in character classes. */
typedef unsigned int wint_t;

_WCE_BEGIN
int iswspace(wint_t c) _WCE_NAME(iswspace);
int iswdigit(wint_t c) _WCE_NAME(iswdigit);
_WCE_END

#endif /* _WCE_WCTYPE_H */
