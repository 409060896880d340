#!/usr/bin/env python3
"""A SimConnect server for the tests, written from the protocol's public description.

It listens on TCP, answers the open, takes data definitions, event mappings and system
event subscriptions, plays a scripted flight into each data request (every frame, or only
frames that changed when the request asks so), and prints one line for what a client does:

  LISTENING <port>    once, when it is ready
  CONNECT             a client connected
  OPEN <protocol> <alias>
  DEFINE <name> <units> <type>
  REQUEST <period> <flags>
  EVENT <sim event name> <data as a signed integer>
  SENT <frames>       data frames sent so far, when the client leaves
  QUIT                it sent its quit message and ended

--pause-on-event pauses the simulation at the client's first event (data frames stop, the
second's tick goes on).

--hostile MODE makes it misbehave after the client's open, for the tests of a hostile server.
"""
import argparse
import os
import select
import socket
import struct
import sys
import time

RECV_NULL, RECV_EXCEPTION, RECV_OPEN, RECV_QUIT, RECV_EVENT, RECV_DATA = 0, 1, 2, 3, 4, 8
FLOAT64, STRING8 = 4, 5
UNKNOWN_GROUP = 0xFFFFFFFF


def flight(t, heading):
    """The scripted flight at t seconds: a climbing right turn, settling after 1 s.

    Values are in SimConnect's own units and signs (pitch positive nose down, bank
    positive left wing down)."""
    s = min(t, 1.0)
    return {
        "PLANE PITCH DEGREES": -5.0,
        "PLANE BANK DEGREES": -20.0,
        "AIRSPEED INDICATED": 100.0 + 20.0 * s,
        "AIRSPEED TRUE": 130.0,
        "GROUND VELOCITY": 125.0,
        "INDICATED ALTITUDE": 4400.0 + 100.0 * s,
        "VERTICAL SPEED": 500.0,
        "PLANE HEADING DEGREES MAGNETIC": heading,
        "GPS GROUND MAGNETIC TRACK": heading - 3.0,
        "KOHLSMAN SETTING HG": 29.92,
        "AUTOPILOT HEADING LOCK DIR": 100.0,
        "AUTOPILOT ALTITUDE LOCK VAR": 6000.0,
        "AUTOPILOT AIRSPEED HOLD VAR": 120.0,
        "NAV OBS:1": 45.0,
        "NAV CDI:1": 63.5,
        "NAV TOFROM:1": 1.0,
        "NAV HAS DME:1": 1.0,
        "NAV DME:1": 12.5,
        "NAV ACTIVE FREQUENCY:1": 113.9,
        "AMBIENT TEMPERATURE": 7.0,
        "PLANE LATITUDE": 51.47,
        "PLANE LONGITUDE": -0.46,
        "NAV IDENT:1": "OTR",
    }


def message(msg_id, body, protocol):
    return struct.pack("<III", 12 + len(body), protocol, msg_id) + body


def fixed(text, width):
    raw = text.encode("latin-1")[: width - 1]
    return raw + b"\0" * (width - len(raw))


class Client:
    def __init__(self, conn, args):
        self.conn = conn
        self.args = args
        self.buf = b""
        self.protocol = 5
        self.opened = False
        self.defs = {}        # define id -> [(name, units, type)]
        self.events = {}      # client event id -> sim event name
        self.system = {}      # system event name -> client event id
        self.requests = []    # (request id, define id, period, flags, last payload)
        self.started = None
        self.frames = 0
        self.transmitted = 0
        self.next_second = 0.0
        self.closed = False
        self.quit = False
        self.paused = False
        self.cut = False

    def send(self, data):
        try:
            self.conn.sendall(data)
        except OSError:
            self.closed = True

    def packets(self):
        while len(self.buf) >= 16:
            size, protocol, kind, serial = struct.unpack_from("<IIII", self.buf)
            if size < 16 or size > 65536:
                say("BADPACKET size %d" % size)
                self.closed = True
                return
            if len(self.buf) < size:
                return
            body, self.buf = self.buf[16:size], self.buf[size:]
            yield protocol, kind & 0x0FFFFFFF, serial, body

    def handle(self, protocol, kind, serial, body):
        if kind == 0x01:
            alias = body[261:264].rstrip(b"\0").decode("latin-1")
            self.protocol = protocol
            say("OPEN %d %s" % (protocol, alias))
            self.on_open(serial)
        elif kind == 0x0C:
            define = struct.unpack_from("<I", body)[0]
            name = body[4:260].split(b"\0")[0].decode("latin-1")
            units = body[260:516].split(b"\0")[0].decode("latin-1")
            dtype = struct.unpack_from("<I", body, 516)[0]
            say("DEFINE %s|%s|%d" % (name, units, dtype))
            if name in self.args.unknown:
                exc = struct.pack("<III", 7, serial, 1)   # NAME_UNRECOGNIZED
                self.send(message(RECV_EXCEPTION, exc, self.protocol))
                return
            self.defs.setdefault(define, []).append((name, units, dtype))
        elif kind == 0x04:
            event, = struct.unpack_from("<I", body)
            self.events[event] = body[4:260].split(b"\0")[0].decode("latin-1")
        elif kind == 0x17:
            event, = struct.unpack_from("<I", body)
            self.system[body[4:260].split(b"\0")[0].decode("latin-1")] = event
        elif kind == 0x0E:
            request, define, _obj, period, flags = struct.unpack_from("<IIIII", body)
            say("REQUEST %d %d" % (period, flags))
            self.requests.append([request, define, period, flags, None])
            self.started = time.monotonic()
        elif kind == 0x05:
            _obj, event, data = struct.unpack_from("<IIi", body)
            say("EVENT %s %d" % (self.events.get(event, "unmapped-%d" % event), data))
            self.transmitted += 1
            if self.args.pause_on_event and self.transmitted == 1 and "Pause" in self.system:
                body = struct.pack("<III", UNKNOWN_GROUP, self.system["Pause"], 1)
                self.send(message(RECV_EVENT, body, self.protocol))
                self.paused = True
            if self.args.quit_after_events and self.transmitted >= self.args.quit_after_events:
                self.send(message(RECV_QUIT, b"", self.protocol))
                say("QUIT")
                self.closed = True
                self.quit = True

    def on_open(self, serial):
        mode = self.args.hostile
        p = self.protocol
        if mode == "close_at_open":
            self.closed = True
        elif mode == "refuse_version":
            self.send(message(RECV_EXCEPTION, struct.pack("<III", 5, serial, 0), p))
        elif mode == "silent":
            pass
        elif mode == "huge":
            self.send(struct.pack("<III", 0x7FFFFFF0, p, RECV_OPEN) + b"\0" * 64)
        elif mode == "tiny":
            self.send(struct.pack("<III", 4, p, RECV_OPEN))
        elif mode == "bad_open":
            self.send(message(RECV_OPEN, b"KittyHawk", p))
        else:
            self.send(self.open_answer())
            self.opened = True

    def open_answer(self):
        body = fixed(self.args.name, 256) + struct.pack("<10I", 11, 0, 0, 0, 11, 0, 62651, 3, 0, 0)
        return message(RECV_OPEN, body, self.protocol)

    def payload(self, define, t):
        values = flight(t, self.args.heading)
        out = b""
        for name, _units, dtype in self.defs.get(define, []):
            v = values.get(name, 0.0)
            if dtype == STRING8:
                out += fixed(v if isinstance(v, str) else "", 8)
            else:
                out += struct.pack("<d", float(v) if not isinstance(v, str) else 0.0)
        return out

    def tick(self):
        """One simulator frame."""
        if not self.opened or self.started is None:
            return
        t = time.monotonic() - self.started
        mode = self.args.hostile
        if mode == "short_data":
            self.send(message(RECV_DATA, struct.pack("<7I", 1, 0, 1, 0, 0, 1, 2) + b"\0" * 16, self.protocol))
            return
        if mode == "truncated":
            # A data message that announces 300 bytes and stops after 20.
            if not self.cut:
                self.cut = True
                self.send(struct.pack("<III", 300, self.protocol, RECV_DATA) + b"\0" * 8)
            return
        if mode == "garbage":
            self.send(os.urandom(4096))
            return
        if mode == "flood":
            self.send(message(RECV_NULL, b"", self.protocol) * 200)
        if "1sec" in self.system and t >= self.next_second:
            self.next_second += 1.0
            body = struct.pack("<III", UNKNOWN_GROUP, self.system["1sec"], 0)
            self.send(message(RECV_EVENT, body, self.protocol))
        for r in self.requests:
            if self.paused:
                break
            request, define, period, flags, last = r
            data = self.payload(define, t)
            if flags & 1 and data == last:
                continue
            r[4] = data
            n = len(self.defs.get(define, []))
            head = struct.pack("<7I", request, 0, define, flags, 0, 1, n)
            self.send(message(RECV_DATA, head + data, self.protocol))
            self.frames += 1


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def serve(args):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(4)
    say("LISTENING %d" % srv.getsockname()[1])
    while True:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        say("CONNECT")
        c = Client(conn, args)
        frame = 1.0 / 30.0
        due = time.monotonic()
        while not c.closed:
            wait = max(0.0, due - time.monotonic())
            readable, _, _ = select.select([conn], [], [], wait)
            if readable:
                try:
                    data = conn.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    break
                c.buf += data
                for packet in c.packets():
                    c.handle(*packet)
                    if c.closed:
                        break
            if time.monotonic() >= due:
                due += frame
                c.tick()
        say("SENT %d" % c.frames)
        conn.close()
        if c.quit:
            return


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--name", default="KittyHawk")
    ap.add_argument("--heading", type=float, default=90.0)
    ap.add_argument("--unknown", action="append", default=[], help="a variable name to refuse")
    ap.add_argument("--quit-after-events", type=int, default=0)
    ap.add_argument("--pause-on-event", action="store_true", help="pause at the first event a client sends")
    ap.add_argument("--hostile", default="", choices=["", "close_at_open", "refuse_version", "silent", "huge", "tiny",
                                                      "bad_open", "truncated", "short_data", "garbage", "flood"])
    serve(ap.parse_args())


if __name__ == "__main__":
    main()
