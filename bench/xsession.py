"""What the benchmark and the soak share: a private Xvfb, launching a program
through the probe, and reading a process's figures from /proc."""

import ctypes
import os
import signal
import subprocess
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
SAURON_CENTRE = (78, 34)
CLIENT_AREA_CORNER = (8, 8)


def ensure_packages(array):
    """Installs one of the package lists of scripts/lib/packages.sh when it may."""
    script = f'source "{REPO}/scripts/lib/packages.sh" && ensure_packages "${{{array}[@]}}"'
    subprocess.run(["bash", "-c", script], check=True)


def compositor_running(display):
    """Whether someone owns the compositing manager's selection of screen 0."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    try:
        return xlib.XGetSelectionOwner(connection, xlib.XInternAtom(connection, b"_NET_WM_CM_S0", 0)) != 0
    finally:
        xlib.XCloseDisplay(connection)


class Xvfb:
    """A private X server on a display number it picks itself."""

    def __init__(self, size="1280x1024"):
        reader, writer = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{size}x24", "-noreset", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=[writer])
        os.close(writer)
        # The server writes its number once it accepts connections.
        with os.fdopen(reader) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)

    @property
    def pid(self):
        return self.process.pid

    def close(self):
        self.process.terminate()
        self.process.wait()


class Launched:
    """A program started by the probe, with its window and its start-up time."""

    def __init__(self, probe, command, env):
        self.probe = probe
        self.env = env
        self.launcher = subprocess.Popen([str(probe), "launch", *command], env=env, stdout=subprocess.PIPE,
                                         text=True)
        line = self.launcher.stdout.readline().split()
        if len(line) != 3:
            raise RuntimeError(f"{command[0]} mapped no window")
        self.pid = int(line[0])
        self.window = line[1]
        self.startup_ms = float(line[2])

    def click(self, point):
        subprocess.run([str(self.probe), "click", self.window, str(point[0]), str(point[1])], env=self.env,
                       check=True)

    def alive(self):
        return self.launcher.poll() is None

    def ending(self):
        """How the program ended, as the probe saw it; waits for the end."""
        return self.launcher.communicate()[0].strip()

    def close(self):
        if self.alive():
            os.kill(self.pid, signal.SIGTERM)
        self.launcher.wait(timeout=5)


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise KeyError(name)


def rss_kib(pid):
    return status_field(pid, "VmRSS")


def voluntary_switches(pid):
    return status_field(pid, "voluntary_ctxt_switches")


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as schedstat:
        return int(schedstat.read().split()[0])


def open_fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def x_resources(window, env):
    """The X server's count of each kind of resource held by the client that owns the window."""
    base = int(window, 16) & ~0x1FFFFF
    output = subprocess.run(["xrestop", "-b", "-m", "1"], env=env, stdout=subprocess.PIPE, text=True,
                            check=True).stdout
    clients, current = [], None
    for line in output.splitlines():
        if not line.startswith("\t"):
            current = {}
            clients.append(current)
        elif current is not None and ":" in line:
            key, value = (part.strip() for part in line.split(":", 1))
            current[key] = value
    for client in clients:
        if int(client.get("res_base", "0"), 16) == base:
            return {key: int(value.lstrip("~")) for key, value in client.items()
                    if key not in ("res_base", "res_mask")}
    raise RuntimeError(f"the X server lists no client owning {window}")
