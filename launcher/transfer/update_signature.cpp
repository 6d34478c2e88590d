// update_signature.cpp: see update_signature.h.
#include "launcher/transfer/update_signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace launcher {

namespace {

// This is the Ed25519 signature length, and the signature file must be exactly this many bytes.
constexpr std::size_t kSignatureBytes = 64;
constexpr std::size_t kKeyBytes = 32;
// Update programs are a few megabytes; anything past this is not one.
constexpr std::streamoff kLargestProgram = 512LL * 1024 * 1024;

// Lets the unique_ptr release the OpenSSL key with EVP_PKEY_free.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Measures the file by seeking to its end and fails if the file cannot be opened, its size is
// unknown or it exceeds `limit`. An empty file succeeds with an empty vector.
bool readWhole(const std::string& path, std::vector<unsigned char>* bytes, std::streamoff limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > limit) return false;
  in.seekg(0, std::ios::beg);
  bytes->resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

// Strips whitespace and requires a length that is a multiple of four, returning an empty vector on
// any failure. For example, 44 characters ending in one '=' decode to 33 bytes, and the padding
// count below makes that 32.
std::vector<unsigned char> fromBase64(const std::string& text) {
  std::string clean;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
  if (clean.empty() || clean.size() % 4 != 0) return {};
  std::vector<unsigned char> out(clean.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                static_cast<int>(clean.size()));
  if (n < 0) return {};
  std::size_t length = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (clean.size() >= 1 && clean[clean.size() - 1] == '=') --length;
  if (clean.size() >= 2 && clean[clean.size() - 2] == '=') --length;
  out.resize(length);
  return out;
}

// Text containing a PEM header is parsed as PEM. Any other text is decoded as base64, where 32
// bytes become a raw key and other lengths are tried as DER. A key that is not Ed25519 yields
// null.
Key publicKey(const std::string& text) {
  if (text.find("-----BEGIN") != std::string::npos) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
                                                  BIO_free);
    if (!bio) return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
  }
  const std::vector<unsigned char> raw = fromBase64(text);
  if (raw.size() == kKeyBytes)
    return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  // The body of a PEM block on one line (DER SubjectPublicKeyInfo).
  const unsigned char* der = raw.data();
  Key key(d2i_PUBKEY(nullptr, &der, static_cast<long>(raw.size())));
  if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

}  // namespace

// The checks run in this order: program file, signature file, key, signature size, then program
// size. So a missing file is reported before a missing or unusable key.
SignatureCheck verifyUpdateSignature(const std::string& programPath, const std::string& signaturePath,
                                     const std::string& publicKeyText) {
  std::vector<unsigned char> program;
  // Opening the stream only tests that the file exists and can be read; the bytes are read later.
  if (!std::ifstream(programPath, std::ios::binary)) return SignatureCheck::ProgramMissing;
  if (!std::ifstream(signaturePath, std::ios::binary)) return SignatureCheck::SignatureMissing;
  const Key key = publicKey(publicKeyText);
  if (!key) return SignatureCheck::NoKey;
  std::vector<unsigned char> signature;
  // The limit of 65 bytes makes a 65-byte file fail the size test and a larger one fail the read,
  // so any length other than 64 gives Bad.
  if (!readWhole(signaturePath, &signature, kSignatureBytes + 1) || signature.size() != kSignatureBytes)
    return SignatureCheck::Bad;
  // A program larger than 512 MiB, or one that cannot be read, is reported as Bad rather than as
  // missing.
  if (!readWhole(programPath, &program, kLargestProgram)) return SignatureCheck::Bad;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is given because Ed25519 signs the message itself. The one-shot EVP_DigestVerify
  // below therefore checks the whole file buffer at once.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return SignatureCheck::Bad;
  const int verified = EVP_DigestVerify(context.get(), signature.data(), signature.size(), program.data(), program.size());
  // Only a result of 1 counts as valid; a mismatch (0) and an error (negative) both give Bad.
  return verified == 1 ? SignatureCheck::Valid : SignatureCheck::Bad;
}

}  // namespace launcher
