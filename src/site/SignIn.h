#pragma once

#include <string>

// The texts the sign-in hands back to the login screen.
namespace signin {

// Any failure on the way to the signed-in state.
inline constexpr const char* failureMessage = "Ha ocurrido un error, int\u00e9ntalo de nuevo m\u00e1s tarde";
// A login the site did not accept.
inline constexpr const char* wrongCredentialsMessage = "Usuario o contraseña incorrecto";
// The version gate has withdrawn this version: the update request with the download page.
std::string updateMessage();

// The version gate's address (on the maker's service host) and the answer that closes it.
std::string versionGateAddress();
inline constexpr const char* versionGateClosed = "0";

}  // namespace signin
