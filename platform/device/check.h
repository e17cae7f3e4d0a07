/*
 * check.h - invariants whose breach would corrupt memory (an index into a
 * table or a free list, a size class), checked in every build, not only
 * where assert is compiled in: a broken one ends the process at once,
 * saying where and what, before the memory it guards is touched.
 *
 *   WCE_CHECK(index >= 0 && index < m_count);
 */
#ifndef WCE_DEVICE_CHECK_H
#define WCE_DEVICE_CHECK_H

namespace wce
{

[[noreturn, gnu::cold]] void CheckFailed(const char *file, int line, const char *condition);

} // namespace wce

#define WCE_CHECK(condition)                                                                       \
    do {                                                                                           \
        if (!(condition)) [[unlikely]]                                                             \
            ::wce::CheckFailed(__FILE__, __LINE__, #condition);                                    \
    } while (0)

#endif
