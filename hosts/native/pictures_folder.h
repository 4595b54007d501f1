// Where F12's screenshots go when --shots names no folder: the user's pictures folder.
#pragma once

#include <optional>
#include <string>

namespace zepha::hosts {

// The folder: what `xdg-user-dir PICTURES` answers, where the command exists and names a
// folder other than the home folder itself (its answer for a user without a pictures folder);
// otherwise $HOME/Pictures if it is a folder; otherwise the current folder, "".
std::string pictures_folder();

// The choice alone: `answered` is xdg-user-dir's line, without its line end, or nothing when
// the command is not there or failed; `home` is $HOME or null.
std::string choose_pictures_folder(const std::optional<std::string>& answered, const char* home);

}  // namespace zepha::hosts
