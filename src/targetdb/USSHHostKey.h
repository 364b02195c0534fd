#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// What the user is told about an SSH server's public key, and the question
// that decides whether an unknown key may be trusted.

// MD5 of the key blob (the SSH wire form of the public key) as lower-case
// two-digit hexadecimal bytes joined by ":", e.g. "7d:be:16:...".
QString SSHKeyFingerprint(const QByteArray &keyBlob);

// Size of the key in bits (the modulus for RSA, the prime p for DSA, the
// curve for ECDSA and Ed25519); 0 for a key type we do not know.
int SSHKeyBits(const QByteArray &keyBlob);

// The confirmation text shown for a key that is not stored yet.
QString SSHHostKeyQuestion(const QString &fingerprint, int bits);

// Asks the user the question above and answers whether to trust the key.
// The window application installs one; without it (command-line and
// scheduled runs) nobody can answer, so unknown keys are refused. It is
// called on the thread that opens the tunnel.
using TSSHHostKeyQuestionHandler = std::function<bool(const QString &question)>;
void SetSSHHostKeyQuestionHandler(TSSHHostKeyQuestionHandler handler);
TSSHHostKeyQuestionHandler SSHHostKeyQuestionHandler();
