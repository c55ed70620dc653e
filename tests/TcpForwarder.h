#pragma once
// A TCP forwarder in front of a MariaDB server, controlled by the test: the
// tests connect to Port() over TCP and the forwarder passes the bytes on to
// the server, unless it is told to fail the way a server or a network fails:
//
// - Refuse(): nothing listens any more, so a new connection is refused
//   (the client's "cannot connect", 2003); Accept() listens again.
// - DropAll(): every open connection ends at once, both ways, as when the
//   server lets its sessions go or a cable is pulled.
// - CutAt(Prefix, How): the next statement whose text starts with Prefix
//   (letter case ignored) is cut: before it reaches the server, with only the
//   first bytes of its reply passed on, after the server ran it but before
//   its answer reaches the client, after its first reply packet, or with the
//   reply held back until the client gives up (past its read timeout).
//
// Statements are the client's COM_QUERY packets (a packet of sequence 0 whose
// first byte is 3); their texts are kept in order (Statements()). Each
// connection is pumped by a thread of its own with blocking sockets, so a
// connection whose client does not read holds only itself up.

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TTcpForwarder {
public:
  enum class TCut {
    Before,     // the statement never reaches the server
    MidReply,   // the server runs it; only the first ReplyBytes of its reply arrive
    LoseReply,  // the server runs it; its answer never arrives
    AfterReply, // the first reply packet arrives, then the connection ends
    StallReply, // the server runs it; its answer is held until the client gives up
  };

  explicit TTcpForwarder(int TargetPort) : FTargetPort(TargetPort) { Listen(0); }
  ~TTcpForwarder() {
    FStopping = true;
    StopListening();
    DropAll();
    std::vector<std::thread> Threads;
    {
      std::lock_guard Lock(FMutex);
      Threads.swap(FThreads);
    }
    for (std::thread &T : Threads)
      if (T.joinable())
        T.join();
  }
  TTcpForwarder(const TTcpForwarder &) = delete;
  TTcpForwarder &operator=(const TTcpForwarder &) = delete;

  int Port() const { return FPort; }

  void Refuse() { StopListening(); }
  void Accept() {
    if (FListen < 0)
      Listen(FPort);
  }
  void DropAll() {
    std::lock_guard Lock(FMutex);
    for (const std::shared_ptr<TPair> &P : FPairs)
      if (!P->Closed) {
        ::shutdown(P->Client, SHUT_RDWR);
        ::shutdown(P->Server, SHUT_RDWR);
      }
  }

  // Arms one cut; Occurrence counts the matching statements from now (1: the
  // next). ThenRefuse: from the cut on, new connections are refused too.
  void CutAt(const QByteArray &Prefix, TCut How, int Occurrence = 1, int ReplyBytes = 5, bool ThenRefuse = false) {
    std::lock_guard Lock(FMutex);
    FCut = {Prefix.toLower(), How, Occurrence, ReplyBytes, true, ThenRefuse};
    FCutDone = false;
  }
  void ClearCut() {
    std::lock_guard Lock(FMutex);
    FCut.Armed = false;
  }
  // Whether a statement met the armed cut.
  bool CutDone() const { return FCutDone; }

  QList<QByteArray> Statements() const {
    std::lock_guard Lock(FMutex);
    return FStatements;
  }
  void ClearStatements() {
    std::lock_guard Lock(FMutex);
    FStatements.clear();
  }
  int Accepted() const { return FAccepted; }

private:
  struct TPair {
    int Client = -1;
    int Server = -1;
    bool Closed = false; // under FMutex: the numbers may belong to others afterwards
  };
  struct TCutRule {
    QByteArray Prefix;
    TCut How = TCut::Before;
    int Left = 0;
    int ReplyBytes = 0;
    bool Armed = false;
    bool ThenRefuse = false;
  };

  void Listen(int Port) {
    const int S = ::socket(AF_INET, SOCK_STREAM, 0);
    const int One = 1;
    ::setsockopt(S, SOL_SOCKET, SO_REUSEADDR, &One, sizeof One);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(uint16_t(Port));
    if (::bind(S, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0 || ::listen(S, 64) != 0) {
      ::close(S);
      throw std::runtime_error("the forwarder cannot listen on port " + std::to_string(Port));
    }
    socklen_t Length = sizeof A;
    ::getsockname(S, reinterpret_cast<sockaddr *>(&A), &Length);
    FPort = ntohs(A.sin_port);
    FListen = S;
    FListenOpen = true;
    std::lock_guard Lock(FMutex);
    FThreads.emplace_back([this, S] { AcceptLoop(S); });
  }
  void StopListening() {
    const int S = FListen.exchange(-1);
    if (S < 0)
      return;
    // Wakes the accepting thread; it closes the socket.
    ::shutdown(S, SHUT_RDWR);
    // The port is free only once the socket is closed: wait for that.
    for (int I = 0; I < 200 && FListenOpen; ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void AcceptLoop(int S) {
    for (;;) {
      const int C = ::accept(S, nullptr, nullptr);
      if (C < 0)
        break;
      ++FAccepted;
      const int Up = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in A{};
      A.sin_family = AF_INET;
      A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      A.sin_port = htons(uint16_t(FTargetPort));
      if (::connect(Up, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0) {
        ::close(Up);
        ::close(C);
        continue;
      }
      auto P = std::make_shared<TPair>();
      P->Client = C;
      P->Server = Up;
      std::lock_guard Lock(FMutex);
      if (FStopping) {
        ::close(C);
        ::close(Up);
        break;
      }
      FPairs.push_back(P);
      FThreads.emplace_back([this, P] { Pump(P); });
    }
    ::close(S);
    FListenOpen = false;
  }

  static bool SendAll(int Fd, const char *Data, size_t Size) {
    while (Size > 0) {
      const ssize_t N = ::send(Fd, Data, Size, MSG_NOSIGNAL);
      if (N <= 0)
        return false;
      Data += N;
      Size -= size_t(N);
    }
    return true;
  }
  // Reads from Fd into Buffer until it holds Wanted bytes, a whole packet
  // (Wanted < 0), or the peer ends; gives up after ten seconds.
  static void ReadReply(int Fd, QByteArray &Buffer, int Wanted) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto Enough = [&] {
      if (Wanted >= 0)
        return Buffer.size() >= Wanted;
      if (Buffer.size() < 4)
        return false;
      const auto *B = reinterpret_cast<const uint8_t *>(Buffer.constData());
      return Buffer.size() >= 4 + (B[0] | B[1] << 8 | B[2] << 16);
    };
    char Chunk[4096];
    while (!Enough() && std::chrono::steady_clock::now() < Until) {
      pollfd P{Fd, POLLIN, 0};
      if (::poll(&P, 1, 100) <= 0)
        continue;
      const ssize_t N = ::recv(Fd, Chunk, sizeof Chunk, 0);
      if (N <= 0)
        return;
      Buffer.append(Chunk, N);
    }
  }
  // The cut this statement meets, if any (it fires once).
  bool Meets(const QByteArray &Text, TCutRule &Rule) {
    std::lock_guard Lock(FMutex);
    FStatements << Text;
    if (!FCut.Armed || !Text.trimmed().toLower().startsWith(FCut.Prefix) || --FCut.Left > 0)
      return false;
    FCut.Armed = false;
    Rule = FCut;
    return true;
  }
  // Carries out a cut on a statement already sent on; the connection ends after it.
  void Cut(const TCutRule &Rule, int C, int S) {
    FCutDone = true;
    if (Rule.ThenRefuse)
      StopListening();
    QByteArray Reply;
    switch (Rule.How) {
    case TCut::Before: break;
    case TCut::MidReply:
      ReadReply(S, Reply, Rule.ReplyBytes);
      SendAll(C, Reply.constData(), size_t(std::min<qsizetype>(Reply.size(), Rule.ReplyBytes)));
      break;
    case TCut::LoseReply: ReadReply(S, Reply, -1); break;
    case TCut::AfterReply: {
      ReadReply(S, Reply, -1);
      const auto *B = reinterpret_cast<const uint8_t *>(Reply.constData());
      const qsizetype First = Reply.size() >= 4 ? 4 + (B[0] | B[1] << 8 | B[2] << 16) : 0;
      SendAll(C, Reply.constData(), size_t(std::min(First, Reply.size())));
      // The client has its answer before the connection ends.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      break;
    }
    case TCut::StallReply: {
      // Until the client gives up (its read timeout), at most a minute.
      const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      char Chunk[4096];
      while (std::chrono::steady_clock::now() < Until && !FStopping) {
        pollfd P{C, POLLIN, 0};
        if (::poll(&P, 1, 100) <= 0)
          continue;
        if (::recv(C, Chunk, sizeof Chunk, 0) <= 0)
          break;
      }
      break;
    }
    }
  }
  void Pump(const std::shared_ptr<TPair> &Pair) {
    const int C = Pair->Client, S = Pair->Server;
    QByteArray FromClient;
    char Chunk[65536];
    for (bool Open = true; Open && !FStopping;) {
      pollfd P[2] = {{C, POLLIN, 0}, {S, POLLIN, 0}};
      if (::poll(P, 2, 100) <= 0)
        continue;
      if (P[0].revents) {
        const ssize_t N = ::recv(C, Chunk, sizeof Chunk, 0);
        if (N <= 0)
          break;
        FromClient.append(Chunk, N);
        // Whole packets go on one by one, so a statement can be stopped.
        while (Open && FromClient.size() >= 4) {
          const auto *B = reinterpret_cast<const uint8_t *>(FromClient.constData());
          const qsizetype Size = 4 + (B[0] | B[1] << 8 | B[2] << 16);
          if (FromClient.size() < Size)
            break;
          const QByteArray Packet = FromClient.left(Size);
          FromClient.remove(0, Size);
          TCutRule Rule;
          const bool Statement = B[3] == 0 && Size > 4 && B[4] == 3;
          const bool Cutting = Statement && Meets(Packet.mid(5), Rule);
          if (!(Cutting && Rule.How == TCut::Before))
            Open = SendAll(S, Packet.constData(), size_t(Packet.size()));
          if (Cutting) {
            Cut(Rule, C, S);
            Open = false;
          }
        }
      }
      if (Open && P[1].revents) {
        const ssize_t N = ::recv(S, Chunk, sizeof Chunk, 0);
        if (N <= 0 || !SendAll(C, Chunk, size_t(N)))
          break;
      }
    }
    std::lock_guard Lock(FMutex);
    ::close(C);
    ::close(S);
    Pair->Closed = true;
  }

  const int FTargetPort;
  int FPort = 0;
  std::atomic<int> FListen{-1};
  std::atomic<bool> FListenOpen{false};
  std::atomic<bool> FStopping{false};
  std::atomic<bool> FCutDone{false};
  std::atomic<int> FAccepted{0};
  mutable std::mutex FMutex;
  std::vector<std::shared_ptr<TPair>> FPairs;
  std::vector<std::thread> FThreads;
  TCutRule FCut;
  QList<QByteArray> FStatements;
};
