#include "ReleaseSigning.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "SignatureCheck.h"

namespace vantrel {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key readPrivateKey(const QByteArray& privatePem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(privatePem.constData(), static_cast<int>(privatePem.size())),
                                                &BIO_free);
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
  if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
  return key;
}

QByteArray rawPublicKey(EVP_PKEY* key) {
  QByteArray raw(kPublicKeySize, '\0');
  size_t size = static_cast<size_t>(raw.size());
  if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 ||
      size != static_cast<size_t>(kPublicKeySize))
    return QByteArray();
  return raw;
}

}  // namespace

bool makeKeyPair(QByteArray* privatePem, QByteArray* publicKey) {
  EVP_PKEY* made = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                      &EVP_PKEY_CTX_free);
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1) return false;
  Key key(made, &EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return false;
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  *privatePem = QByteArray(data, static_cast<int>(size));
  *publicKey = rawPublicKey(key.get());
  return !publicKey->isEmpty();
}

QByteArray publicKeyOf(const QByteArray& privatePem) {
  Key key = readPrivateKey(privatePem);
  return key ? rawPublicKey(key.get()) : QByteArray();
}

QByteArray signMessage(const QByteArray& privatePem, const QByteArray& message) {
  Key key = readPrivateKey(privatePem);
  if (!key) return QByteArray();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  QByteArray signature(kSignatureSize, '\0');
  size_t size = static_cast<size_t>(signature.size());
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size())) != 1 ||
      size != static_cast<size_t>(kSignatureSize))
    return QByteArray();
  return signature;
}

}  // namespace vantrel
