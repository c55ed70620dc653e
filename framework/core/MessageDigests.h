#pragma once
// Message digests: MD2, MD4, MD5, SHA-1 and RIPEMD-160 over data given in pieces.
// TMessageDigest keeps the block buffer, the total length and the completed flag;
// a descendant transforms whole blocks and pads the last one in Finish. After Finish
// the digest is read with Digest(); Reset starts a new message.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

KELMO_EXCEPTION(EMessageDigestError, Exception)

class TMessageDigest {
public:
  // Both sizes in bytes, above 0 (EMessageDigestError otherwise).
  TMessageDigest(int BlockSize, int DigestSize);
  virtual ~TMessageDigest();
  TMessageDigest(const TMessageDigest &) = delete;
  TMessageDigest &operator=(const TMessageDigest &) = delete;

  // Adds Length bytes to the message; "Message digest already complete." after Finish.
  virtual void Update(const void *Data, size_t Length);
  void Update(const QByteArray &Data) { Update(Data.constData(), size_t(Data.size())); }
  // Pads the message, transforms the last blocks and fills the digest; nothing more
  // once complete.
  virtual void Finish();
  // Clears the buffers, the length and the completed flag.
  virtual void Reset();
  virtual QString GetAlgorithmName() const = 0;

  int BlockSize() const { return int(FBlock.size()); }
  int DigestSize() const { return int(FDigest.size()); }
  uint64_t TotalLength() const { return FTotalLength; }
  bool Completed() const { return FCompleted; }
  // The digest of the finished message (all zero before Finish).
  QByteArray Digest() const;

protected:
  // Transforms Count whole blocks at Data.
  virtual void TransformBlocks(const uint8_t *Data, size_t Count) = 0;
  // Feeds bytes through the block buffer without counting them (padding).
  void Absorb(const uint8_t *Data, size_t Length);
  // Bytes of the last, partial block waiting in the buffer.
  size_t BufferedLength() const { return FBuffered; }
  uint8_t *BlockBuffer() { return FBlock.data(); }
  uint8_t *DigestBuffer() { return FDigest.data(); }

private:
  std::vector<uint8_t> FBlock;
  std::vector<uint8_t> FDigest;
  size_t FBuffered = 0;
  uint64_t FTotalLength = 0;
  bool FCompleted = false;
};

// MD2: blocks of 16 bytes, its own checksum block, a digest of 16 bytes.
class TMD2 : public TMessageDigest {
public:
  TMD2();
  void Finish() override;
  void Reset() override;
  QString GetAlgorithmName() const override { return QStringLiteral("MD2"); }

protected:
  void TransformBlocks(const uint8_t *Data, size_t Count) override;

private:
  std::array<uint8_t, 48> FState{};
  std::array<uint8_t, 16> FChecksum{};
};

enum class TDigestByteOrder : uint8_t { LittleEndian, BigEndian };

// The MD4 family: blocks of 64 bytes of 32-bit words, the bit length in the last
// 8 bytes, the digest being the chaining values in the family's byte order.
class TMD4Family : public TMessageDigest {
public:
  void Finish() override;
  void Reset() override;
  TDigestByteOrder ByteOrder() const { return FByteOrder; }

protected:
  TMD4Family(int DigestSize, std::vector<uint32_t> Initial, TDigestByteOrder Order);
  void TransformBlocks(const uint8_t *Data, size_t Count) override;
  // One block as sixteen words in the family's byte order.
  virtual void TransformWords(const uint32_t *X) = 0;

  std::vector<uint32_t> FInitial;
  std::vector<uint32_t> FChain;

private:
  TDigestByteOrder FByteOrder;
};

class TMD4 : public TMD4Family {
public:
  TMD4();
  QString GetAlgorithmName() const override { return QStringLiteral("MD4"); }

protected:
  void TransformWords(const uint32_t *X) override;
};

class TMD5 : public TMD4Family {
public:
  TMD5();
  QString GetAlgorithmName() const override { return QStringLiteral("MD5"); }

protected:
  void TransformWords(const uint32_t *X) override;
};

class TSHA1 : public TMD4Family {
public:
  TSHA1();
  QString GetAlgorithmName() const override { return QStringLiteral("SHA-1"); }

protected:
  void TransformWords(const uint32_t *X) override;
};

class TRIPEMD160 : public TMD4Family {
public:
  TRIPEMD160();
  QString GetAlgorithmName() const override { return QStringLiteral("RIPEMD-160"); }

protected:
  void TransformWords(const uint32_t *X) override;
};
