#!/usr/bin/env python3
"""CPU use of the idle program while a gpsd sends it 10 fixes a second.

The real program (offscreen) is started twice, one after the other: with the
GPS source set to a private gpsd that gpsfake feeds at 10 fixes a second, and
as the yardstick with no GPS source. Its CPU time (user + system, from
/proc/PID/stat) is sampled over a few windows of several seconds.

usage: gps_cpu.py PROGRAM PROGRAM_DIR NMEA_LOG
Goal: under 2 % of one core with the gpsd source.
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

WINDOWS = 3
WINDOW_SECONDS = 5.0
SETTLE_SECONDS = 3.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def established_to(port):
    """True when some socket of this machine is connected to the port."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                next(f)
                for line in f:
                    parts = line.split()
                    if parts[3] == "01" and int(parts[2].rsplit(":", 1)[1], 16) == port:
                        return True
        except OSError:
            pass
    return False


def measure(program, program_dir, source_lines, port=None):
    with tempfile.TemporaryDirectory() as config:
        os.makedirs(os.path.join(config, "gps-kelvane"))
        with open(os.path.join(config, "gps-kelvane", "gps-kelvane.conf"), "w") as f:
            f.write("[GPS]\n" + "\n".join(source_lines) + "\n")
        env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="offscreen")
        proc = subprocess.Popen([program], cwd=program_dir, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(SETTLE_SECONDS)
            connected = port is None or established_to(port)
            samples = []
            for _ in range(WINDOWS):
                c0, w0 = cpu_seconds(proc.pid), time.monotonic()
                time.sleep(WINDOW_SECONDS)
                samples.append((cpu_seconds(proc.pid) - c0) / (time.monotonic() - w0) * 100)
            return samples, connected
        finally:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def line(name, samples):
    print(f"{name:<52} min {min(samples):6.2f}  median {statistics.median(samples):6.2f}  "
          f"max {max(samples):6.2f} % of one core")


def main():
    program, program_dir, log = (os.path.abspath(a) for a in sys.argv[1:4])
    if not shutil.which("gpsfake"):
        print("GPS CPU use: gpsfake is not installed, skipped")
        return 0
    port = free_port()
    # 3 sentences a fix, one every 1/30 s: 10 fixes a second.
    fake = subprocess.Popen(["gpsfake", "-q", "-n", "-P", str(port), "-c", "0.0333", log],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        else:
            print("GPS CPU use: gpsd could not be started, skipped")
            return 0
        gps, connected = measure(program, program_dir,
                                 ["source=gpsd", "host=localhost", f"port={port}"], port)
        idle, _ = measure(program, program_dir, ["source=none"])
    finally:
        fake.terminate()  # gpsfake's own pid; it stops its gpsd
        try:
            fake.wait(10)
        except subprocess.TimeoutExpired:
            fake.kill()
    line("idle program, gpsd sending 10 fixes/s", gps)
    line("yardstick: idle program without a GPS source", idle)
    print(f"{'  difference (median)':<52} {statistics.median(gps) - statistics.median(idle):+.2f} points")
    if not connected:
        print("  the program was not connected to gpsd: the figure above is not the GPS load")
    print(f"{'goal: under 2 % of one core with gpsd (median)':<52} "
          f"{'met' if statistics.median(gps) < 2 and connected else 'NOT MET'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
