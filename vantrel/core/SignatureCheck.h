#pragma once

#include <QByteArray>

namespace vantrel {

// An Ed25519 public key is 32 bytes; a signature 64.
constexpr int kPublicKeySize = 32;
constexpr int kSignatureSize = 64;

// True only when `signature` is a valid Ed25519 signature of exactly
// `message` under `publicKey` (checked by OpenSSL's libcrypto).
bool signatureValid(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// The signature in a ".sig" file: its 64 raw bytes, or the same as Base64 text.
// Empty when the file holds neither.
QByteArray signatureFromFile(const QByteArray& fileBytes);

// A public key written as 64 hexadecimal digits (white space around allowed);
// empty when the text is anything else.
QByteArray publicKeyFromHex(const QString& text);

}  // namespace vantrel
