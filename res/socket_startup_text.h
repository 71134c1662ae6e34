// What the dialog program says when the system's sockets cannot be started: the Windows
// program's string 103, in its string table as a Windows program's texts are and loaded by that
// ID, and the Linux program's message box. Macros, since the resource compiler reads them too.
#ifndef TICKWELL_RES_SOCKET_STARTUP_TEXT_H
#define TICKWELL_RES_SOCKET_STARTUP_TEXT_H

#define TICKWELL_SOCKET_STARTUP_FAILED_ID 103
#define TICKWELL_SOCKET_STARTUP_FAILED "Windows ソケットの初期化に失敗しました。"

#endif
