#pragma once

#include <QByteArray>

namespace vantrel {

// The publisher's side: a new Ed25519 key pair, the private key as PKCS#8 PEM
// and the public key as its 32 raw bytes. False when libcrypto fails.
bool makeKeyPair(QByteArray* privatePem, QByteArray* publicKey);

// The 32 raw bytes of the public half of a PEM private key; empty on failure.
QByteArray publicKeyOf(const QByteArray& privatePem);

// Signs `message` with a PEM Ed25519 private key; the 64-byte signature, or
// empty when the key is not one.
QByteArray signMessage(const QByteArray& privatePem, const QByteArray& message);

}  // namespace vantrel
