#include <gtest/gtest.h>

#include "features/jobs/support/Ed25519.h"
#include "ostrel/core/Strings.h"

namespace features::jobs {

/// For GoogleTest's messages.
static void PrintTo(Ed25519Check check, std::ostream* out) {
    constexpr const char* NAMES[] = {"GOOD", "WRONG", "NOT_A_KEY", "UNAVAILABLE"};
    *out << NAMES[static_cast<int>(check)];
}

namespace {

std::string bytesOf(const std::string& digits) {
    const auto bytes = ostrel::core::hexToBytes(digits, "");
    return {reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()};
}

std::string pem(const std::string& base64) {
    return "-----BEGIN PUBLIC KEY-----\n" + base64 + "\n-----END PUBLIC KEY-----\n";
}

/// RFC 8032, section 7.1; a key is 12 bytes of RFC 8410 and the 32 of the test.
constexpr struct {
    const char* test;
    const char* key;
    const char* message;
    const char* signature;
} VECTORS[] = {
    {"TEST 1", "MCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
     "655141438e7a100b"},
    {"TEST 2", "MCowBQYDK2VwAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"TEST 3", "MCowBQYDK2VwAyEA/FHNjmIYoaONpH7QAjDwWAgW7RO6MwOsXeuRFUiQgCU=", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
    {"TEST SHA(abc)", "MCowBQYDK2VwAyEA7Bcrk61eVjv0kyxw4SRQNMNUZ+8u/U1k6/gZaDRn4r8=",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
     "2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17a"
     "d9bef1177331a704"},
};

TEST(Ed25519, TakesTheSignaturesOfTheStandard) {
    for (const auto& v : VECTORS) {
        EXPECT_EQ(checkEd25519(pem(v.key), bytesOf(v.message), bytesOf(v.signature)), Ed25519Check::GOOD) << v.test;
    }
}

TEST(Ed25519, AChangedBitIsWrong) {
    const std::string key = pem(VECTORS[2].key);
    const std::string message = bytesOf(VECTORS[2].message);
    const std::string signature = bytesOf(VECTORS[2].signature);
    for (size_t byte = 0; byte < signature.size(); ++byte) {
        std::string changed = signature;
        changed[byte] = static_cast<char>(changed[byte] ^ (1 << byte % 8));
        EXPECT_EQ(checkEd25519(key, message, changed), Ed25519Check::WRONG) << "byte " << byte << " of the signature";
    }
    EXPECT_EQ(checkEd25519(key, "\xAF\x83", signature), Ed25519Check::WRONG);
    EXPECT_EQ(checkEd25519(key, message + '\0', signature), Ed25519Check::WRONG);
    EXPECT_EQ(checkEd25519(pem(VECTORS[1].key), message, signature), Ed25519Check::WRONG);
}

TEST(Ed25519, ASignatureHas64Bytes) {
    const std::string key = pem(VECTORS[0].key);
    const std::string signature = bytesOf(VECTORS[0].signature);
    EXPECT_EQ(checkEd25519(key, "", ""), Ed25519Check::WRONG);
    EXPECT_EQ(checkEd25519(key, "", signature.substr(0, 63)), Ed25519Check::WRONG);
    EXPECT_EQ(checkEd25519(key, "", signature + '\0'), Ed25519Check::WRONG);
}

TEST(Ed25519, OnlyItsPublicKeysAreKeys) {
    const std::string good = pem(VECTORS[0].key);
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "nothing"},
        {"-----BEGIN PUBLIC KEY-----\n", "an end is missing"},
        {pem("MCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHUQ=="), "31 bytes"},
        {pem("MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEH8Yj9OZdUOVJgdr4zGnaQGbsYkJD\n"
             "fPu6wwfE533wlVwEqPv8zyEBHOgTSU/jTH/jJ//RcBIabks1ngOSrJ2+/A=="),
         "a point of P-256"},
        {"-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIBDzcTbfZ+dkMwDk79ugW5JFgSpo2f75qyYC/5FO7EBb\n"
         "-----END PRIVATE KEY-----\n",
         "the other half of a pair"},
        {"-----BEGIN PUBLIC KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: "
         "AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" +
             std::string(VECTORS[0].key) + "\n-----END PUBLIC KEY-----\n",
         "encrypted: no passphrase is asked for"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkEd25519(c.text, "", bytesOf(VECTORS[0].signature)), Ed25519Check::NOT_A_KEY) << c.why;
    EXPECT_EQ(checkEd25519("A comment\n" + good, "", bytesOf(VECTORS[0].signature)), Ed25519Check::GOOD);
}

TEST(Ed25519, WithoutOpenSslNothingIsDecided) {
    for (const char* library : {"libcrypto-missing.so.3", "libm.so.6"}) {
        EXPECT_EQ(checkEd25519(pem(VECTORS[0].key), "", bytesOf(VECTORS[0].signature), library),
                  Ed25519Check::UNAVAILABLE)
            << library;
    }
}

}  // namespace
}  // namespace features::jobs
