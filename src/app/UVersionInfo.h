#pragma once

#include <QString>

// The product's version: the build's project version.
QString ProductVersion();
// What --version prints: the product and its version, then one line per
// library that matters to a run (Qt, OpenSSL, libpq, libssh, and the Oracle
// client when it can be loaded).
QString VersionText();
