// The page's program: the options come from the page's address, and every start of the program,
// the first and each one the page asks for after an end, runs on a fresh machine from its first
// instruction.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/runner.h"
#include "web/web_host.h"
#include "zepha/program.h"

// The address's options as command-line arguments, one a line (page.js); malloc'd.
EM_JS(char*, zepha_page_arguments, (), {
    const text = Module.zephaPage.arguments().join("\n");
    const bytes = lengthBytesUTF8(text) + 1;
    const copy = _malloc(bytes);
    stringToUTF8(text, copy, bytes);
    return copy;
});
EM_JS(void, zepha_page_refuse, (const char* reason),
      { Module.zephaPage.refuse(UTF8ToString(reason)); });

namespace {

std::vector<std::string> page_arguments() {
    char* text = zepha_page_arguments();
    std::vector<std::string> arguments;
    std::string_view rest(text);
    while (!rest.empty()) {
        auto end = rest.find('\n');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::free(text);
    return arguments;
}

}  // namespace

int main() {
    using namespace zepha::hosts;
    std::vector<std::string> arguments = page_arguments();
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    CommandLine command_line = parse_command_line(views);
    if (command_line.action != CommandLineAction::Run) {
        zepha_page_refuse(command_line.error.c_str());
        return kStatusUsage;
    }
    WebHost host(command_line.options);
    for (;;) {
        run_program(host, command_line.options, zepha::program_main);
        host.wait_for_new_start();
    }
}
