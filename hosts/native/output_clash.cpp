// Names are compared by the file they reach (common/output_files.h), each script path once.
#include "native/output_clash.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native/output_files.h"

namespace zepha::hosts {

namespace {

// The command's word for an output command, or nothing for an input.
const char* output_verb(CommandKind kind) {
    switch (kind) {
        case CommandKind::Shot:
            return "shot";
        case CommandKind::Page:
            return "page";
        case CommandKind::Text:
            return "text";
        default:
            return nullptr;
    }
}

}  // namespace

std::string output_clash(const Options& options, const Script* script) {
    struct Output {
        std::string description;
        std::string path;
        // For the script on standard input, which has no name: the file behind it.
        std::optional<FileIdentity> file;
    };
    // Whether a write to `path` reaches the file of `output`.
    const auto reaches = [](const std::string& path, const Output& output) {
        return output.file ? reaches_file(path, *output.file) : same_file(path, output.path);
    };
    std::vector<Output> outputs;
    if (options.record) {
        outputs.push_back({"--record " + *options.record, *options.record, std::nullopt});
    }
    if (options.trace) {
        outputs.push_back({"--trace " + *options.trace, *options.trace, std::nullopt});
    }
    if (options.script && *options.script != "-") {
        outputs.push_back({"the script " + *options.script, *options.script, std::nullopt});
    } else if (options.script) {
        // Read from standard input, the script is written over just the same when that is a
        // file an output names; a pipe or a terminal is no file of anyone's.
        if (const std::optional<FileIdentity> file = regular_file_on(0)) {
            outputs.push_back({"the script on standard input", "", file});
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (reaches(outputs[i].path, outputs[j])) {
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
        const char* verb = output_verb(command.kind);
        if (verb == nullptr) {
            continue;
        }
        const std::string path_text(command.bytes);
        const std::string* path = &path_text;
        auto [found, fresh] = matches.try_emplace(*path, outputs.size());
        if (fresh) {
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                if (reaches(*path, outputs[i])) {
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

std::string unwritable_script_output(const Script& script) {
    // A script may name one file many times; each name is looked at once.
    std::unordered_map<std::string_view, bool> seen;
    for (std::size_t index = 0; index < script.size(); ++index) {
        const CommandView command = script.at(index);
        const char* verb = output_verb(command.kind);
        if (verb == nullptr || !seen.try_emplace(command.bytes, true).second) {
            continue;
        }
        const std::string path(command.bytes);
        if (const std::string reason = unwritable_reason(path); !reason.empty()) {
            return "zepha: " + script.name() + ":" + std::to_string(command.line) +
                   ": cannot write " + verb + " " + path + ": " + reason;
        }
    }
    return {};
}

}  // namespace zepha::hosts
