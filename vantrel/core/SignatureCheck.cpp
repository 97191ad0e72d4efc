#include "SignatureCheck.h"

#include <QString>
#include <openssl/evp.h>

#include <memory>

namespace vantrel {

bool signatureValid(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
  if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                  static_cast<size_t>(publicKey.size())),
      &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<size_t>(message.size())) == 1;
}

QByteArray signatureFromFile(const QByteArray& fileBytes) {
  if (fileBytes.size() == kSignatureSize) return fileBytes;
  const auto decoded = QByteArray::fromBase64Encoding(fileBytes.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (decoded && decoded.decoded.size() == kSignatureSize) return decoded.decoded;
  return QByteArray();
}

QByteArray publicKeyFromHex(const QString& text) {
  const QString hex = text.trimmed();
  if (hex.size() != 2 * kPublicKeySize) return QByteArray();
  for (QChar c : hex)
    if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return QByteArray();
  return QByteArray::fromHex(hex.toLatin1());
}

}  // namespace vantrel
