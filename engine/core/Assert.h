// One assert for programmer errors: a broken invariant of the code, never bad
// content. Bad scene data, saved values or patterns are logged with their
// context and handled (see Behaviour::fieldError); they never reach SB_ASSERT.
//
//   SB_ASSERT(object_, "a behaviour is used before it is attached to an object");
//
// A failed assert writes one error line with the file, the line and the message
// to the engine log (and to stderr, so that it survives a silenced log), then
// aborts, in every build. The places that assert would otherwise go on into
// undefined behaviour (a null dereference, a write through a missing slot), so a
// release build gains nothing by carrying on, and a crash report with the line
// is worth far more than the one compare the check costs.
#pragma once

namespace sb {

[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace sb

#define SB_ASSERT(condition, message)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            ::sb::assertFailed(#condition, message, __FILE__, __LINE__);                                               \
    } while (false)
