#include "cli/manual.h"

#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// The dialog's own words, which no translation changes; the footer has them at %1.
constexpr char kDialogError[] = "通信エラー : 2";

// The footer's paragraphs, each translated on its own so that a change shows as one entry.
constexpr const char* kParagraphs[] = {
    Marked(R"(LIST: node addresses 0 to 254 and ranges of them, separated by commas:
  5   1,2,7   10:20   10-20   1,4:6,30
  Each node is worked on in turn and reported on its own line; a failing node
  does not stop the others. A node given twice, and a gateway given twice, is
  worked on once, where it first comes, with a note on standard error.)"),
    Marked(R"(SETTINGS (apply): one word per output, DOn=on:ON:OFF or DOn=off:ON:OFF, in any
  case, with the ON and OFF times in units of 100 ms, 1 to 255, for example
  "DO1=on:10:20 DO3=off:5:5" (as one quoted argument or as two). Outputs not
  named keep what the node has: apply reads the node first, writes the enable
  flags and every output's times, reads them back and compares.)"),
    Marked(R"(HOST: an IPv4 address or a host name; the link connects over IPv4 only, so an
  IPv6 address ([::1]) is refused. Two names of one gateway (localhost and
  127.0.0.1, the same first IPv4 address and port) are one gateway, worked on
  over one link under the first name, with a note. ports takes no --lan, --usb
  or --node.)"),
    Marked(R"(Errors: the dialog's text and number (for example "%1"), and beside
  it, for a cause of the system, the system's own words and the device or host
  ("/dev/ttyUSB0: No such file or directory"); a node that does not answer,
  how long it was given ("no answer within 500 ms"). A port that refuses the
  connection times out as the dialog's link does, after 3 s; where the system
  tells it, the line adds "the connection was refused".)"),
    Marked(R"(Commands work as the dialog does: identify asks the model (MD); read, apply,
start and stop first identify the node and read its settings (MD, OJ, OH, OI
per output) and refuse a model without outputs; scan asks each address of LIST
for its model with a short budget (200 ms unless --timeout is given) and
reports the addresses that answer; its count, and "answered" in JSON, take
only those.)"),
    Marked(R"(Output: a table for people; with --json one JSON object per node, one line
each; with --csv (identify, read, scan) a header line and one line per node.
read prints the outputs as SETTINGS words. While a run goes on, a standard
error that is a terminal shows a line of progress (done of all, found or fine,
the time left), which the final lines replace; --quiet leaves it out. Text is
UTF-8 into a pipe or a file; on Windows a console is written in UTF-16, so that
it shows every character whatever its code page.)"),
    Marked(R"(read --every MS [--count N] reads again every MS milliseconds, over links kept
open, until N rounds or Ctrl-C; each round is headed "round N at TIME" (UTC),
or has "round" and "time" in each JSON line and the first CSV columns. A round
opens a gateway's link again when its last open failed or the gateway hung up,
so that a gateway that comes back is read again: the table says "opening the
link again" and why on a line before the node's, JSON has "reopened": true and
CSV its last column "reopened". At the end standard error says how many
rounds and failed reads there were, and for each gateway in how many rounds a
read of it failed.)"),
    Marked(R"(Backup and restore: apply --from FILE (- for standard input) takes what read
--json printed (its lines, re-indented by jq or in a JSON list) and writes
each node's enable flags and times as the file holds them, to the node of the
file on the gateway of its line, which must be one of those given, each given
one with a node in the file (a file whose lines name no gateway goes to every
gateway given); or, for a file of one node, to the one --node given on each
gateway given. Then it reads them back and compares. A file with more outputs
than the node has (another model) is refused before anything is written.)"),
    Marked(R"(A site's plan: apply --plan FILE takes rows of LAN gateway (HOST[:PORT]; a
serial port is refused: a USB gateway is worked on with --usb), node and
SETTINGS and works on every gateway at the same time, each node reported; as
CSV
  gateway,node,settings
  192.168.1.20:10003,1,DO1=on:10:20 DO2=off:5:5
  192.168.1.21,4,"DO1=on:3:3"
(any field quoted, blank lines, empty rows and lines starting with # passed
over) or as JSON [{"gateway": "192.168.1.20", "node": 1, "settings":
"DO1=on:10:20"}] (or one such object). Rows under two names of one gateway go
over one link; a node under both is refused as a node given twice. apply
--dry-run (with SETTINGS, --from or --plan) reads each node and prints what
would change, output by output, and writes nothing.)"),
    Marked(R"(A file is read whole before anything is sent, as spreadsheets and Windows save
it: a byte order mark (UTF-8, or UTF-16 taken as its text) left out, lines
ending in CR LF, LF or CR. One that is not what it should be is a usage error
that names the file, the line and what is wrong; a control character (a ^Z, a
zero byte, also as JSON's \u0000) in it is refused, and a message shows the
file's text escaped and cut short. An empty file name is a usage error.)"),
    Marked(R"(With --verbose, each open of the link (the address it resolved to, how long it
took, the cause when it failed) and every frame sent ("tx") and received ("rx")
go to standard error, the frames as text and hex, each reply with the time
since its command was sent, and the time of each node's whole work, exchanges
that timed out included. --quiet keeps the notes and the progress line off
standard error; errors still go there.)"),
    Marked(R"(When a write or its read-back fails or is stopped, apply's line says how far
the write got, in the steps OC (the enable flags) and DO1 to DOn (their
times): those written (answered), the one left unanswered (the node may have
taken it) and those not written; in JSON "written", "unanswered" and
"not_written". Its settings are what the node holds: given only once read back
whole after the write, none after a failed write or read-back ("read-back:"
and the cause). A read-back that differs names every output that differs. A
link that the gateway closes or resets ends the exchange in flight at once,
"the link was lost" and the cause, and is opened again, once, before the next
node.)"),
    Marked(R"(SIGINT (Ctrl-C) and SIGTERM end the exchange in flight and send nothing more;
each node still gets its line, the nodes not reached "not started". A second
one ends the program at once. While the command line and its files (standard
input with -) are still read, nothing has been sent, and the first ends the
program at once.)"),
    Marked(R"(When standard output fails (| head -1, a full disk), the run stops before the
next node, and standard error names the nodes written (apply, start, stop)
whose lines were lost.)"),
    Marked(R"(Exit status: 0 every node fine (for scan: every gateway could be asked, whether
or not an address answered), 1 some node failed (link, exchange, refused model,
read-back differs) or standard output could not be written (the run stops
before the next node), 2 usage error (nothing is sent), 130 stopped by SIGINT
(on Windows Ctrl-C or Ctrl-Break), 143 stopped by SIGTERM.)"),
};

}  // namespace

std::string Description() {
  return Tr(
      "Sets up and runs the ON/OFF cycling of the digital outputs DO1 to DO5 of I/O nodes behind "
      "a gateway, over the LAN (TCP) or over USB (the gateway's serial port), one node after "
      "another; several LAN gateways are worked on at the same time.");
}

std::string Manual() {
  std::string text;
  for (const char* paragraph : kParagraphs) {
    text.append(text.empty() ? "" : "\n\n").append(Filled(Tr(paragraph), {kDialogError}));
  }
  return text;
}

}  // namespace tickwell::cli
