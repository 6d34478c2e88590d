// support_work_test.cpp: the "連線及更版" work end to end against loopback
// servers: the connectivity check, the update download with its signature
// (a good one runs a stub update program that leaves a marker file; a bad
// or missing one runs nothing and leaves nothing), and the data upload
// (archive received byte for byte, with the optional groups).
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "launcher/core/zip_listing.h"
#include "launcher/launcher_fixture.h"
#include "launcher/transfer/program_run.h"
#include "launcher/transfer/support_work.h"
#include "launcher/transfer/update_signature.h"
#include "transfer_fixture.h"

namespace transfertest {
namespace {

using launcher::SetupOutcome;
using launcher::SupportWork;
using launcher::UploadOutcome;

// The stub update program: it leaves a marker file where it runs.
std::string kStubBytes() { return "#!/bin/sh\necho ran > update-ran.txt\n"; }
// kStub and kStubBytes() hold the same script; the downloaded QMT_UPD must equal it byte for byte.
const std::string kStub = kStubBytes();

// A vendor key pair made for the test.
struct VendorKey {
  // Each VendorKey generates a fresh Ed25519 key, so the stranger below signs with a different
  // key; the destructor frees it.
  VendorKey() { key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
  ~VendorKey() { EVP_PKEY_free(key); }
  // An Ed25519 raw public key is 32 bytes, whose base64 is 44 characters plus a terminator. This
  // fits the zeroed 64-byte buffer, which is returned as a C string.
  std::string publicBase64() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &length);
    unsigned char text[64] = {};
    EVP_EncodeBlock(text, raw, static_cast<int>(length));
    return reinterpret_cast<char*>(text);
  }
  // Ed25519 signs the whole message in one call with no digest given, and its signature is 64
  // bytes; length receives the size written.
  std::string sign(const std::string& bytes) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(context);
    return std::string(reinterpret_cast<char*>(signature), length);
  }
  // The key as `openssl pkey -pubout` writes it, and its middle line.
  std::string publicPem() const {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    // Base64 takes 4 characters for every 3 bytes, rounded up; for example, 44 DER bytes give 4 *
    // ((44 + 2) / 3) = 60 characters.
    std::string body(static_cast<std::size_t>(4 * ((length + 2) / 3)), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(body.data()), der, length);
    OPENSSL_free(der);
    return body;
  }
  EVP_PKEY* key = nullptr;
};

// verifyUpdateSignature accepts the key as raw base64, as the PEM body line alone, or as full PEM.
// Empty text, non-key text and a truncated body each give NoKey.
TEST(UpdateSignature, TheVendorKeyInEachWrittenForm) {
  testsupport::TempDir d;
  VendorKey vendor;
  writeFile(d.file("QMT_UPD"), kStubBytes());
  writeFile(d.file("QMT_UPD.sig"), vendor.sign(kStubBytes()));
  const std::string body = vendor.publicPem();
  for (const std::string& form : {vendor.publicBase64(), body,
                                   "-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----\n"})
    EXPECT_EQ(launcher::verifyUpdateSignature(d.file("QMT_UPD"), d.file("QMT_UPD.sig"), form),
              launcher::SignatureCheck::Valid) << form;
  for (const std::string& bad : {std::string(), std::string("not a key"), body.substr(0, 20)})
    EXPECT_EQ(launcher::verifyUpdateSignature(d.file("QMT_UPD"), d.file("QMT_UPD.sig"), bad),
              launcher::SignatureCheck::NoKey) << bad;
  // A signature cut from 64 to 63 bytes with a good key gives Bad, not NoKey.
  writeFile(d.file("QMT_UPD.sig"), vendor.sign(kStubBytes()).substr(0, 63));
  EXPECT_EQ(launcher::verifyUpdateSignature(d.file("QMT_UPD"), d.file("QMT_UPD.sig"), body),
            launcher::SignatureCheck::Bad);
}


class SupportWorkTest : public launchertest::LauncherTest {
 protected:
  // Each call writes the 1-second time-out, the FTP host and the vendor key into the fixture's
  // settings. The start function records the program path in started before starting it without
  // waiting, so tests can check what was run.
  SupportWork work(const std::string& networkAddress) {
    settings.timeoutSeconds = 1;
    settings.ftpHost = ftp.address();
    settings.updatePublicKey = vendor.publicBase64();
    return SupportWork({dir.path(), testsupport::binDir(), networkAddress}, settings, tables, progress, &windows,
                       questions, [this](const std::string& program) {
                         started.push_back(program);
                         return launcher::startWithoutWaiting(program);
                       });
  }
  // A null signature leaves any earlier QMT_UPD.sig on the server in place, which is why the case
  // loop removes it first.
  void publish(const std::string& program, const std::string* signature) {
    writeFile(ftp.file("QMT/QMT_UPD"), program);
    if (signature != nullptr) writeFile(ftp.file("QMT/QMT_UPD.sig"), *signature);
  }
  // The program starts without waiting, so this polls up to 100 times at 50 ms, about five
  // seconds, before the final check.
  bool markerAppears() {
    for (int i = 0; i < 100 && !fileExists(dir.file("update-ran.txt")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fileExists(dir.file("update-ran.txt"));
  }

  ServerProcess http{{"http"}};
  FtpServer ftp;
  VendorKey vendor;
  launcher::TransferSettings settings;
  RecordingWindows windows;
  std::vector<std::string> started;
};

// With a matching signature, setupStart starts exactly the downloaded QMT_UPD and the stub leaves
// its marker. The recorded install directory is the bin directory passed in, and no warning is
// shown.
TEST_F(SupportWorkTest, AVerifiedUpdateProgramIsDownloadedAndStarted) {
  const std::string signature = vendor.sign(kStub);
  publish(kStub, &signature);
  SupportWork support = work(http.address());
  ASSERT_TRUE(support.download());
  EXPECT_EQ(readFile(dir.file("QMT_UPD")), kStub);
  EXPECT_EQ(support.setupStart(), SetupOutcome::Started);
  EXPECT_EQ(started, std::vector<std::string>{dir.file("QMT_UPD")});
  EXPECT_TRUE(markerAppears());
  EXPECT_EQ(SupportWork::recordedInstallDirectory(), testsupport::binDir());
  EXPECT_TRUE(questions.warnings().empty());
}

TEST_F(SupportWorkTest, ABadOrMissingSignatureRunsNothing) {
  VendorKey stranger;
  const std::string forged = stranger.sign(kStub);
  const std::string tampered = vendor.sign(kStub + "# changed\n");
  struct Case {
    const char* name;
    const std::string* signature;
    const char* warning;
  } cases[] = {
      {"forged", &forged, "更新程式的簽章不符"},
      {"for other bytes", &tampered, "更新程式的簽章不符"},
      {"missing", nullptr, "找不到更新程式的簽章檔 QMT_UPD.sig"},
  };
  // For each case the download succeeds only if a .sig exists, and the program still lands on
  // disk. setupStart then refuses with NotVerified, shows one warning, and deletes both the
  // program and its signature.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ftp.file("QMT/QMT_UPD.sig"));
    questions.clear();
    publish(kStub, c.signature);
    SupportWork support = work(http.address());
    EXPECT_EQ(support.download(), c.signature != nullptr);
    ASSERT_TRUE(fileExists(dir.file("QMT_UPD")));
    EXPECT_EQ(support.setupStart(), SetupOutcome::NotVerified);
    ASSERT_EQ(questions.warnings().size(), 1u);
    EXPECT_NE(questions.warnings()[0].find(c.warning), std::string::npos) << questions.warnings()[0];
    EXPECT_FALSE(fileExists(dir.file("QMT_UPD")));
    EXPECT_FALSE(fileExists(dir.file("QMT_UPD.sig")));
  }
  // A program already on disk follows the same rule; so does a launcher
  // without a configured vendor key.
  writeFile(dir.file("QMT_UPD"), kStub);
  writeFile(dir.file("QMT_UPD.sig"), vendor.sign(kStub));
  // With the vendor key cleared, even a valid signature gives NotVerified and deletes the program,
  // and the recording start function is never called.
  settings.updatePublicKey.clear();
  SupportWork unkeyed({dir.path(), testsupport::binDir(), http.address()}, settings, tables, progress, &windows,
                      questions, [this](const std::string& p) { return started.push_back(p), true; });
  EXPECT_EQ(unkeyed.setupStart(), SetupOutcome::NotVerified);
  EXPECT_FALSE(fileExists(dir.file("QMT_UPD")));
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(fileExists(dir.file("update-ran.txt")));
}

// An empty network address makes download fail with one warning, and the old QMT_UPD is deleted
// first, so setupStart finds nothing to run.
TEST_F(SupportWorkTest, WithoutConnectionNothingIsDownloadedAndNothingStarts) {
  writeFile(dir.file("QMT_UPD"), "old");
  SupportWork support = work("");  // no kav.ini
  EXPECT_FALSE(support.download());
  EXPECT_EQ(questions.warnings(), std::vector<std::string>{"請先連上Internet再試!﹝尚未連線﹞"});
  EXPECT_FALSE(fileExists(dir.file("QMT_UPD")));  // the old one was deleted first
  EXPECT_EQ(support.setupStart(), SetupOutcome::NothingToRun);
  EXPECT_TRUE(started.empty());

  questions.clear();
  // A folder missing on the server fails the download with a warning that names the folder.
  settings.folder = "NOPE";
  SupportWork wrongFolder = work(http.address());
  EXPECT_FALSE(wrongFolder.download());
  EXPECT_EQ(questions.warnings(), std::vector<std::string>{"FTP 資料夾切換檔失敗，作業中止!\nNOPE"});
}

TEST_F(SupportWorkTest, TheUploadSendsTheArchiveByteForByte) {
  writeFile(dir.file("a.dbf"), randomBytes(70000, 1));
  writeFile(dir.file("b.dbf"), randomBytes(1000, 2));
  writeFile(dir.file("c4err.log"), "engine error\n");
  writeFile(dir.file("prices.xls"), "sheet");
  writeFile(dir.file("#t1234.dbf"), "leftover");
  // The single true answers the question asked after packing. The archive on the server must equal
  // the local dbf00.zip.
  questions.answer(true);  // 打包已完畢！ send?
  SupportWork support = work(http.address());
  EXPECT_EQ(support.uploadData(), UploadOutcome::Sent);
  EXPECT_EQ(questions.asked(), std::vector<std::string>{"打包已完畢！\n是否連上網際網路並傳送資料？"});
  EXPECT_EQ(questions.warnings(), std::vector<std::string>{"備份資料上傳完成，ＯＫ!"});
  const std::string archive = readFile(dir.file("dbf00.zip"));
  ASSERT_FALSE(archive.empty());
  EXPECT_EQ(readFile(ftp.file("QMT/dbf00.zip")), archive);
  auto listed = launcher::listZipEntries(dir.file("dbf00.zip"));
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> names = *listed;
  std::sort(names.begin(), names.end());
  // c4err.log is stored as c4err00.log and prices.xls is included, while the "#t1234.dbf" leftover
  // is left out and deleted.
  EXPECT_EQ(names, (std::vector<std::string>{"a.dbf", "b.dbf", "c4err00.log", "prices.xls"}));
  EXPECT_FALSE(fileExists(dir.file("#t1234.dbf")));
}

// Answering no still packs: the archive stays locally with result Packed and nothing reaches the
// server. No c4err00.log is made because there was no c4err.log.
TEST_F(SupportWorkTest, AnsweringNoAfterPackingKeepsTheArchiveAndSendsNothing) {
  writeFile(dir.file("a.dbf"), "data");
  questions.answer(false);
  SupportWork support = work(http.address());
  EXPECT_EQ(support.uploadData(), UploadOutcome::Packed);
  EXPECT_TRUE(fileExists(dir.file("dbf00.zip")));
  EXPECT_FALSE(fileExists(dir.file("c4err00.log")));
  EXPECT_FALSE(fileExists(ftp.file("QMT/dbf00.zip")));
}

}  // namespace
}  // namespace transfertest
