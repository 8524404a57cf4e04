// The module's texts for people: chosen by cause, filled in, and kept byte for byte (the CLI
// prints them as they are).

#include "ssf/texts.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnwell::ssf {
namespace {

TEST(Texts, OpenFailuresByCause) {
    const char* const inUse =
        "File could not be opened.\n File is being used by other application !";
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, "File not found !"},
        {ENOTDIR, "File not found !"},
        {EBUSY, inUse},
        {ETXTBSY, inUse},
        {EWOULDBLOCK, inUse},
        {EACCES, "File opening failure !"},
        {EISDIR, "File opening failure !"},
        {0, "File opening failure !"},
    };
    for (const Case& c : cases) EXPECT_STREQ(OpenErrorText(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace tarnwell::ssf
