// Names are compared by the file they reach (common/output_files.h), each script path once.
#include "native/output_clash.h"

#include <unordered_map>
#include <vector>

#include "native/output_files.h"

namespace zepha::hosts {

std::string output_clash(const Options& options, const Script* script) {
    struct Output {
        std::string description;
        std::string path;
    };
    std::vector<Output> outputs;
    if (options.record) {
        outputs.push_back({"--record " + *options.record, *options.record});
    }
    if (options.trace) {
        outputs.push_back({"--trace " + *options.trace, *options.trace});
    }
    // Standard input names no file of its own.
    if (options.script && *options.script != "-") {
        outputs.push_back({"the script " + *options.script, *options.script});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (same_file(outputs[i].path, outputs[j].path)) {
                return "zepha: " + outputs[i].description + " and " + outputs[j].description +
                       " are the same file";
            }
        }
    }
    if (script == nullptr) {
        return {};
    }
    // A script may name one file many times; each name is looked up once.
    std::unordered_map<std::string, std::size_t> matches;
    for (std::size_t index = 0; index < script->size(); ++index) {
        const CommandView command = script->at(index);
        const char* verb = nullptr;
        switch (command.kind) {
            case CommandKind::Shot:
                verb = "shot";
                break;
            case CommandKind::Page:
                verb = "page";
                break;
            case CommandKind::Text:
                verb = "text";
                break;
            default:
                continue;
        }
        const std::string path_text(command.bytes);
        const std::string* path = &path_text;
        auto [found, fresh] = matches.try_emplace(*path, outputs.size());
        if (fresh) {
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                if (same_file(*path, outputs[i].path)) {
                    found->second = i;
                    break;
                }
            }
        }
        if (found->second < outputs.size()) {
            return "zepha: " + script->name() + ":" + std::to_string(command.line) + ": " + verb +
                   " " + *path + " would write over " + outputs[found->second].description;
        }
    }
    return {};
}

}  // namespace zepha::hosts
