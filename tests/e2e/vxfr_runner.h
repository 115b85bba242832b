// Running the vxfr binary as a user would: arguments, an environment of its own (a scratch
// HOME, no profile), stdin from /dev/null, and what it wrote and its exit status.
#pragma once

#include <string>
#include <vector>

namespace vxfr::e2e {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string VxfrBinary();

// Runs vxfr --classic with `args` in `folder` (also its HOME): the suite's expected bytes are the
// library's historic forms, which --classic gives back; RunVxfrWithItsDefaults runs vxfr as a
// user does, in its own forms. `interruptAfter`: when stderr first shows
// this text, the process is sent SIGINT (once for each entry of `interrupts`).
// `signal` is sent instead of SIGINT, `delayMs` after the text shows. `user` (a name): run as
// that user when the tests run as root, so that file permissions hold as they would for a user.
// The locale is C (the PC encoding of settings 197 alone), whatever the tests run under.
RunResult RunVxfr(const std::vector<std::string>& args, const std::string& folder,
                  const std::string& interruptAfter = {}, int interrupts = 1, int signal = 2,
                  int delayMs = 0, const std::string& user = {});
RunResult RunVxfrWithItsDefaults(const std::vector<std::string>& args, const std::string& folder);
// The same under the locale `locale` (LC_ALL), as a user's terminal would have it.
RunResult RunVxfrInLocale(const std::vector<std::string>& args, const std::string& folder,
                          const std::string& locale);

// Lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace vxfr::e2e
