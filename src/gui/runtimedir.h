// The folder for the session's sockets and other runtime files ($XDG_RUNTIME_DIR).
#pragma once

// Where the variable is missing (a root session, a service, a CI run), sets it to a folder
// private to the user, as Qt would take by itself but warn about on every start:
// runtime-<user> in the temporary folder, made with mode 0700. A folder of that name that
// is not the user's own, or not private, is passed over for a fresh one. Call it before the
// application object exists.
void ProvideRuntimeDir();
