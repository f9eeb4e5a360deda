/* Small pieces shared by the driver contract headers. Plain C so that a
 * driver can be written in C or C++; every record has natural alignment and
 * a layout fixed by the asserts below each type (LP64). */
#ifndef SEQDECK_DRIVERS_ABI_QTDR_COMMON_H
#define SEQDECK_DRIVERS_ABI_QTDR_COMMON_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QTDR_EXTERN_C extern "C"
#define QTDR_BEGIN_DECLS extern "C" {
#define QTDR_END_DECLS }
#define QTDR_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QTDR_EXTERN_C
#define QTDR_BEGIN_DECLS
#define QTDR_END_DECLS
#define QTDR_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define QTDR_LAYOUT(type, size) QTDR_STATIC_ASSERT(sizeof(type) == (size), #type " layout changed")
#define QTDR_FIELD_AT(type, field, offset) \
  QTDR_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")

#endif
