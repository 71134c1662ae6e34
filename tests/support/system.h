// What the tests expect of the system they run on: the codes it reports, and the process's CPU
// time and open handles.
#pragma once

#include <cerrno>
#include <string>

namespace tickwell::test {

#ifdef _WIN32
// The in-process simulator has no pty on Windows; the USB tests there use a COM port of Wine's
// prefix that a Linux simulator serves.
inline constexpr bool kInProcessSerialPort = false;
// What a COM number too large for an int saturates to: no port has it.
inline const std::string kMissingSerialDevice = "\\\\.\\COM2147483647";
// The values of <windows.h> and <winsock2.h>, which stay out of the dialog's tests.
inline constexpr int kMissingSerialPortCode = 2;    // ERROR_FILE_NOT_FOUND
inline constexpr int kAddressInUse = 10048;         // WSAEADDRINUSE
inline constexpr int kAddressNotAvailable = 10049;  // WSAEADDRNOTAVAIL
inline constexpr int kConnectionRefused = 10061;    // WSAECONNREFUSED
inline constexpr int kConnectionReset = 10054;      // WSAECONNRESET
inline constexpr int kSendTimedOut = 10060;         // WSAETIMEDOUT
#else
inline constexpr bool kInProcessSerialPort = true;
inline const std::string kMissingSerialDevice = "/dev/tickwell-no-such-port";
inline constexpr int kMissingSerialPortCode = ENOENT;
inline constexpr int kAddressInUse = EADDRINUSE;
inline constexpr int kAddressNotAvailable = EADDRNOTAVAIL;
inline constexpr int kConnectionRefused = ECONNREFUSED;
inline constexpr int kConnectionReset = ECONNRESET;
inline constexpr int kSendTimedOut = EAGAIN;  // what SO_SNDTIMEO's send gives
#endif

// True for the Windows build run under Wine.
bool UnderWine();
// The cause a connection reset by the gateway is lost with. Wine tells a reset as the peer's
// close (FD_CLOSE without an error code), where Windows gives its WSAECONNRESET.
int ResetCause();

double ProcessCpuSeconds();
// Descriptors, or on Windows handles, that the process holds.
int OpenDescriptors();

}  // namespace tickwell::test
