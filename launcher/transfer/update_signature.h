// update_signature.h: the check that a downloaded update program is the
// vendor's: an Ed25519 signature over the whole file, published beside it as
// "QMT_UPD.sig" (the 64 raw signature bytes, as `openssl pkeyutl -sign
// -rawin` writes them), verified with the vendor's public key from the
// settings (Update/PublicKey: base64 of the 32 raw key bytes, the base64
// body of a PEM "PUBLIC KEY" block on one line, or the whole block). Details and the vendor's signing steps:
// docs/transfers.md.
#pragma once

#include <string>

namespace launcher {

enum class SignatureCheck {
  Valid,
  ProgramMissing,    // no program file
  SignatureMissing,  // no signature file
  NoKey,             // no public key configured, or not a usable Ed25519 key
  Bad,               // signature does not match (or is not 64 bytes)
};

SignatureCheck verifyUpdateSignature(const std::string& programPath, const std::string& signaturePath,
                                     const std::string& publicKeyText);

}  // namespace launcher
