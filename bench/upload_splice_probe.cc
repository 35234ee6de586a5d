// The receiving side of an upload, alone: what one GiB costs in processor
// time when it is read into memory and written (256 KiB at a time, as the
// server does) against moved with splice from the socket through a pipe to
// the file. A child process sends over loopback; the parent receives.
//
// Not part of the build. Compile and run (the file's directory decides the
// file system):
//   g++ -O2 -o /tmp/upload_splice_probe bench/upload_splice_probe.cc
//   /tmp/upload_splice_probe copy /dev/shm/probe.bin 512
//   /tmp/upload_splice_probe splice /dev/shm/probe.bin 512
// Prints the wall rate and the receiver's user + system seconds per GiB;
// only the second is worth comparing on a busy machine.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kStep = 256 * 1024;

double ProcessorSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void SendAll(const sockaddr_in& to, long long total) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) _exit(1);
  std::vector<char> block(1 << 20, 'u');
  while (total > 0) {
    ssize_t n = send(s, block.data(), static_cast<size_t>(std::min<long long>(total, 1 << 20)), 0);
    if (n <= 0) break;
    total -= n;
  }
  close(s);
  _exit(0);
}

long long ReceiveCopying(int s, int file) {
  std::vector<char> buffer(kStep);
  long long got = 0;
  for (;;) {
    ssize_t n = recv(s, buffer.data(), buffer.size(), 0);
    if (n <= 0) return got;
    got += n;
    if (write(file, buffer.data(), static_cast<size_t>(n)) != n) return -1;
  }
}

long long ReceiveSpliced(int s, int file) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  fcntl(pipe_ends[1], F_SETPIPE_SZ, 1 << 20);
  long long got = 0;
  for (;;) {
    ssize_t n = splice(s, nullptr, pipe_ends[1], nullptr, kStep, SPLICE_F_MOVE);
    if (n <= 0) return got;
    got += n;
    while (n > 0) {
      ssize_t w =
          splice(pipe_ends[0], nullptr, file, nullptr, static_cast<size_t>(n), SPLICE_F_MOVE);
      if (w <= 0) return -1;
      n -= w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "splice") != 0)) {
    std::fprintf(stderr, "usage: %s copy|splice FILE MIB\n", argv[0]);
    return 2;
  }
  const long long total = std::atoll(argv[3]) << 20;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 1;
  if (fork() == 0) SendAll(address, total);
  int s = accept(listener, nullptr, nullptr);
  int file = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (s < 0 || file < 0) return 1;
  const double cpu0 = ProcessorSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const long long got =
      std::strcmp(argv[1], "copy") == 0 ? ReceiveCopying(s, file) : ReceiveSpliced(s, file);
  const double cpu = ProcessorSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  wait(nullptr);
  close(file);
  if (got <= 0) return 1;
  std::printf("%s %s: %.0f MB/s wall, receiver %.3f processor s/GiB\n", argv[1], argv[2],
              static_cast<double>(got) / wall / 1e6, cpu / (static_cast<double>(got) / (1 << 30)));
  return 0;
}
