#pragma once

#include <QString>

// The cipher that keeps stored passwords (registry entries and session
// files) unreadable at a glance: DES in ECB mode under a key derived by MD5
// from a pass phrase, written as lower-case hexadecimal. The pass phrase is
// a setting ("PasswordPhrase" in section "Security" of config.ini in the
// application data folder), read once; its default opens every file written
// so far.
//
// Raises "Error: the last char is NULL char." for a text ending in NUL.
QString EncryptPassword(const QString &plain);
// Raises "Error: not a Hex String" for a character that is not hexadecimal.
QString DecryptPassword(const QString &hex);

// The pass phrase in use (for tests and diagnostics of the setting only).
QString PasswordPhrase();
