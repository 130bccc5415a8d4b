"""Headless Chromium driven through the DevTools protocol, with the Python standard library only.

Chromium started with --remote-debugging-pipe reads protocol messages from its fd 3 and writes
them to its fd 4, each a JSON object ended by a NUL byte: no websocket is needed. A Browser owns
one Chromium process; Browser.open() gives a Page (one tab, one flat session) with the helpers the
browser tests use: navigation with phone emulation, console lines, screenshots, JavaScript,
touch and mouse input, reload. Server serves a folder on 127.0.0.1 at an ephemeral port.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib


class ProtocolError(RuntimeError):
    """A command the browser answered with an error, or a browser that went away."""


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


# WebGL2 through SwiftShader (no GPU on CI machines); audio that needs a gesture, as on a phone.
CHROMIUM_FLAGS = [
    "--headless=new", "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=document-user-activation-required", "--disable-dev-shm-usage",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows", "--disable-extensions",
]


class Browser:
    def __init__(self, chromium=None, extra_flags=()):
        chromium = chromium or find_chromium()
        if not chromium:
            raise ProtocolError("no chromium on PATH (apt-get install chromium)")
        self.profile = tempfile.mkdtemp(prefix="railsketch-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def wire_pipes():
            # Chromium expects its end of the pipes at fds 3 and 4 exactly.
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        flags = list(CHROMIUM_FLAGS) + [f"--user-data-dir={self.profile}"] + list(extra_flags)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.stderr_path = os.path.join(self.profile, "chromium.stderr")
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([chromium, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                            stdout=err, stderr=err, preexec_fn=wire_pipes,
                                            pass_fds=(3, 4), close_fds=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._replies = {}
        self._reply_ready = threading.Condition(self._lock)
        self._listeners = []  # (sessionId or None, callback(method, params))
        self._closed = False
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()
        self.version = self.send("Browser.getVersion")

    # -- protocol -------------------------------------------------------------------------------
    def _read_loop(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._lock:
                        self._replies[message["id"]] = message
                        self._reply_ready.notify_all()
                else:
                    for session, callback in list(self._listeners):
                        if session is None or session == message.get("sessionId"):
                            callback(message["method"], message.get("params", {}))
        with self._lock:
            self._closed = True
            self._reply_ready.notify_all()

    def send(self, method, params=None, session=None, timeout=30):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        try:
            os.write(self._to_browser, data)
        except OSError as error:
            raise ProtocolError(f"{method}: browser pipe closed ({error})") from error
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if self._closed:
                    raise ProtocolError(f"{method}: the browser exited ({self.stderr_tail()})")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"{method}: no answer in {timeout} s")
                self._reply_ready.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')} {reply['error'].get('data', '')}")
        return reply.get("result", {})

    def listen(self, session, callback):
        self._listeners.append((session, callback))

    def stderr_tail(self, lines=5):
        try:
            with open(self.stderr_path, errors="replace") as f:
                return " | ".join(f.read().splitlines()[-lines:])
        except OSError:
            return ""

    # -- pages ----------------------------------------------------------------------------------
    def open(self, width=540, height=960, scale=1.0, mobile=True, touch=True):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session, width, height, scale, mobile, touch)

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=5)
            except ProtocolError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _remote_text(arg):
    if "value" in arg:
        value = arg["value"]
        return value if isinstance(value, str) else json.dumps(value)
    return arg.get("description", arg.get("type", ""))


class Page:
    def __init__(self, browser, target, session, width, height, scale, mobile, touch):
        self.browser, self.target, self.session = browser, target, session
        self.width, self.height = width, height
        self._lock = threading.Condition()
        self.console = []       # every console line and uncaught exception, in order
        self.exceptions = []
        self._loads = 0
        self._context = None  # the main frame's current JavaScript context
        browser.listen(session, self._on_event)
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        if touch:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def _on_event(self, method, params):
        line = None
        if method == "Runtime.executionContextCreated":
            context = params.get("context", {})
            if context.get("auxData", {}).get("isDefault") and context.get("auxData", {}).get("type") != "isolated":
                with self._lock:
                    self._context = context.get("id")
            return
        if method == "Runtime.consoleAPICalled":
            # Lines the previous page printed just before a reload may arrive after it.
            if params.get("executionContextId") not in (None, self._context):
                return
            line = " ".join(_remote_text(a) for a in params.get("args", []))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            if details.get("executionContextId") not in (None, self._context):
                return
            line = "uncaught: " + details.get("exception", {}).get("description", details.get("text", ""))
            self.exceptions.append(line)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            if entry.get("level") == "error":
                line = f"browser {entry.get('source')}: {entry.get('text')}"
        elif method == "Page.loadEventFired":
            with self._lock:
                self._loads += 1
                self._lock.notify_all()
        if line is not None:
            with self._lock:
                self.console.append(line)
                self._lock.notify_all()

    # -- navigation -----------------------------------------------------------------------------
    def _await_load(self, before, timeout):
        deadline = time.monotonic() + timeout
        with self._lock:
            while self._loads <= before:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"page did not load in {timeout} s")
                self._lock.wait(left)

    def goto(self, url, timeout=60):
        with self._lock:
            before = self._loads
            self.console.clear()
            self.exceptions.clear()
        result = self.send("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise ProtocolError(f"navigate {url}: {result['errorText']}")
        self._await_load(before, timeout)

    def reload(self, timeout=60):
        with self._lock:
            before = self._loads
            self.console.clear()
            self.exceptions.clear()
        self.send("Page.reload", {"ignoreCache": False})
        self._await_load(before, timeout)

    def clear_storage(self, origin):
        """Forgets what `origin` keeps in localStorage and IndexedDB (for a test's fresh start)."""
        self.send("Storage.clearDataForOrigin", {"origin": origin.rstrip("/"),
                                                 "storageTypes": "local_storage,indexeddb"})

    def close(self):
        try:
            self.browser.send("Target.closeTarget", {"targetId": self.target})
        except ProtocolError:
            pass

    # -- console --------------------------------------------------------------------------------
    def wait_for_console(self, predicate, timeout=60, start=0):
        """The first console line from index `start` on for which predicate(line) holds (a str
        predicate means "contains"). Raises TimeoutError with the last lines seen."""
        if isinstance(predicate, str):
            needle = predicate
            predicate = lambda line: needle in line  # noqa: E731
        deadline = time.monotonic() + timeout
        index = start
        with self._lock:
            while True:
                while index < len(self.console):
                    if predicate(self.console[index]):
                        return self.console[index]
                    index += 1
                left = deadline - time.monotonic()
                if left <= 0:
                    tail = "\n  ".join(self.console[-15:])
                    raise TimeoutError(f"no such console line in {timeout} s; last lines:\n  {tail}")
                self._lock.wait(left)

    def console_since(self, start=0):
        with self._lock:
            return list(self.console[start:])

    # -- JavaScript -----------------------------------------------------------------------------
    def evaluate(self, expression, await_promise=False, timeout=30):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise ProtocolError(f"evaluate {expression!r}: "
                                f"{details.get('exception', {}).get('description', details.get('text'))}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, interval=0.1):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"{expression!r} stayed false for {timeout} s")
            time.sleep(interval)

    # -- pictures -------------------------------------------------------------------------------
    def screenshot(self, path=None):
        """The page as PNG bytes (written to `path` too when given)."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    # -- input (CSS pixels) ---------------------------------------------------------------------
    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def touch_drag(self, start, end, steps=20, step_seconds=1 / 60):
        self.touch("touchStart", *start)
        for i in range(1, steps + 1):
            t = i / steps
            time.sleep(step_seconds)
            self.touch("touchMove", start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)

    def touch_hold(self, point, seconds):
        self.touch("touchStart", *point)
        time.sleep(seconds)
        self.touch("touchEnd")

    def mouse(self, kind, x, y, button="left"):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": 1 if kind != "mouseReleased" else 0,
                                               "clickCount": 1})


# -- PNG ------------------------------------------------------------------------------------------
def decode_png(data):
    """(width, height, channels, rows of bytes) of an 8-bit RGB/RGBA/gray PNG (what Chromium writes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"unsupported PNG (depth {depth}, colour type {color}, interlace {interlace})")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture_stats(png, region=None):
    """How much a picture varies: the number of distinct colours (on a grid of samples) and the
    share of samples that differ from the most common colour. `region` is (x0, y0, x1, y1) in
    picture pixels."""
    width, height, channels, rows = decode_png(png)
    x0, y0, x1, y1 = region or (0, 0, width, height)
    counts = {}
    step = max(1, min(x1 - x0, y1 - y0) // 120)
    for y in range(y0, y1, step):
        row = rows[y]
        for x in range(x0, x1, step):
            pixel = row[x * channels:x * channels + min(channels, 3)]
            counts[pixel] = counts.get(pixel, 0) + 1
    total = sum(counts.values())
    return {"colours": len(counts), "not_background": 1 - max(counts.values()) / total,
            "size": (width, height)}


# -- HTTP -----------------------------------------------------------------------------------------
class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        # A reload must fetch the build as it is now, never a cached copy of an older one.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server:
    """Serves `folder` on 127.0.0.1 at a port the system picks, in a thread of its own."""

    def __init__(self, folder):
        handler = functools.partial(_Handler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
