#pragma once
// The user's home folder.

#include <string>

namespace cranzel::platform {

// [any thread] $HOME when it is an absolute path, else the password database's entry
// for this user (hosts started by services may lack HOME); empty when neither knows.
std::string HomeFolder();

}  // namespace cranzel::platform
