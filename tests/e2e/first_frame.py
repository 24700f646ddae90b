"""What a window shows from the moment it is mapped: a watcher on one X display that sees the
MapNotify of a window with a given role (WM_WINDOW_ROLE), reads the window's own pixels (XGetImage),
its geometry and its _NET_WM_STRUT_PARTIAL at once, and again each time the X server reports that
its contents were drawn (DAMAGE), its geometry changed or a property of it changed, so the watcher
costs nothing while it waits (polling, where the server has no DAMAGE). Used by the start-up bench
and by the scenario that checks the strip's first frame comes with its map.

A frame "has content" when the window's pixels hold more than two colours: an unpainted window
shows what lies beneath it (on Xvfb, the root's two-colour weave), one filled with a single colour
shows one. Speaks Xlib through ctypes, so it needs only libX11.
"""

import ctypes
import ctypes.util
import select
import time

_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_STRUCTURE_NOTIFY_MASK = 1 << 17
_CREATE_NOTIFY = 16
_MAP_NOTIFY = 19
_CONFIGURE_NOTIFY = 22
_PROPERTY_NOTIFY = 28
_PROPERTY_CHANGE_MASK = 1 << 22
_DAMAGE_REPORT_NON_EMPTY = 3
_IS_VIEWABLE = 2
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("pad", ctypes.c_long * 24)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _load_xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    return xlib


def _load_damage():
    path = ctypes.util.find_library("Xdamage")
    if path is None:
        return None
    damage = ctypes.CDLL(path)
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return damage


_xlib = None
_damage = None
_errors = []


@_ERROR_HANDLER
def _on_error(_display, _event):
    # A window unmapped or gone between two reads: that read gives nothing.
    _errors.append(1)
    return 0


class Sample:
    """One reading of the mapped window: when (ms from the launch, taken as the image was asked
    for), whether it was viewable, its geometry, whether its pixels had content, its strut."""

    def __init__(self, at, viewable, frame, content, strut):
        self.at = at
        self.viewable = viewable
        self.frame = frame  # (x, y, width, height), x and y in the parent (a window manager's frame)
        self.content = content
        self.strut = strut  # the twelve values, or None

    def __repr__(self):
        return (f"Sample({self.at:.1f} ms, viewable={self.viewable}, frame={self.frame}, content={self.content}, "
                f"strut={self.strut})")


class Launch:
    """What one launch showed, from the map of its window until the watch ended."""

    def __init__(self, mapped_at, samples):
        self.mapped_at = mapped_at
        self.samples = samples

    @property
    def final(self):
        return self.samples[-1] if self.samples else None

    @property
    def first_content(self):
        """Ms from the launch to the first reading with content, or None."""
        return next((sample.at for sample in self.samples if sample.viewable and sample.content), None)

    def unpainted(self):
        """The readings of the mapped window without content."""
        return [sample for sample in self.samples if sample.viewable and not sample.content]

    def other_width(self):
        """The readings of the mapped window at another width than its last."""
        final = self.final
        return [sample for sample in self.samples
                if sample.viewable and final is not None and sample.frame[2] != final.frame[2]]

    def strut_moved(self):
        """Whether the reserved columns (the strut's top x range) changed after the map."""
        ranges = {tuple(sample.strut[8:10]) if sample.strut else None for sample in self.samples if sample.viewable}
        return len(ranges) > 1


class FrameWatch:
    """A watcher of one display's top-level windows. Open it before the launch."""

    def __init__(self, display):
        global _xlib, _damage
        if _xlib is None:
            _xlib = _load_xlib()
            _xlib.XSetErrorHandler(_on_error)
            _damage = _load_damage()
        self.display = _xlib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.root = _xlib.XDefaultRootWindow(self.display)
        self.role_atom = _xlib.XInternAtom(self.display, b"WM_WINDOW_ROLE", 0)
        self.strut_atom = _xlib.XInternAtom(self.display, b"_NET_WM_STRUT_PARTIAL", 0)
        _xlib.XSelectInput(self.display, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.damage_event = None
        if _damage is not None:
            event_base, error_base = ctypes.c_int(), ctypes.c_int()
            major, minor = ctypes.c_int(1), ctypes.c_int(1)
            if (_damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base))
                    and _damage.XDamageQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor))):
                self.damage_event = event_base.value  # XDamageNotify is the extension's first event
        _xlib.XFlush(self.display)
        self.fd = _xlib.XConnectionNumber(self.display)

    def close(self):
        if self.display:
            _xlib.XCloseDisplay(self.display)
            self.display = None

    def drain(self):
        """Forgets the events that came before (an earlier launch's)."""
        event = _XEvent()
        while _xlib.XPending(self.display):
            _xlib.XNextEvent(self.display, ctypes.byref(event))

    def _property(self, window, atom, length):
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _xlib.XGetWindowProperty(self.display, window, atom, 0, length, 0, 0, ctypes.byref(actual_type),
                                          ctypes.byref(actual_format), ctypes.byref(items), ctypes.byref(after),
                                          ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value == 8:
                return ctypes.string_at(data.value, items.value)
            if actual_format.value == 32:  # Xlib hands 32-bit items over as longs
                return list((ctypes.c_long * items.value).from_address(data.value))
            return None
        finally:
            _xlib.XFree(data)

    def wait_for_map(self, role, started, timeout):
        """The window with `role` once it is mapped, and the ms from `started` (time.monotonic())."""
        event = _XEvent()
        deadline = time.monotonic() + timeout
        while True:
            while _xlib.XPending(self.display):
                _xlib.XNextEvent(self.display, ctypes.byref(event))
                if event.type == _CREATE_NOTIFY and event.xmap.event == self.root:
                    # A window manager maps a window inside its frame, where the root does not see
                    # it: the window's own structure events tell.
                    _xlib.XSelectInput(self.display, event.xmap.window, _STRUCTURE_NOTIFY_MASK)
                    _xlib.XFlush(self.display)
                elif event.type == _MAP_NOTIFY:
                    at = (time.monotonic() - started) * 1000
                    window = event.xmap.window
                    if self._property(window, self.role_atom, 64) == role.encode():
                        return window, at
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no window with role {role!r} mapped in {timeout} s")
            select.select([self.fd], [], [], left)

    def sample(self, window, started):
        """One reading of `window`."""
        at = (time.monotonic() - started) * 1000
        attributes = _XWindowAttributes()
        if not _xlib.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return Sample(at, False, (0, 0, 0, 0), False, None)
        frame = (attributes.x, attributes.y, attributes.width, attributes.height)
        viewable = attributes.map_state == _IS_VIEWABLE
        content = False
        if viewable and attributes.width > 0 and attributes.height > 0:
            image = _xlib.XGetImage(self.display, window, 0, 0, attributes.width, attributes.height, _ALL_PLANES,
                                    _Z_PIXMAP)
            if image:
                try:
                    content = _more_than_two_colours(image.contents)
                finally:
                    _xlib.XFree(image.contents.data)
                    _xlib.XFree(image)
            else:
                viewable = False  # unmapped between the two reads
        strut = self._property(window, self.strut_atom, 12)
        return Sample(at, viewable, frame, content, strut)

    def _changes(self, window, damage, wait):
        """Waits up to `wait` seconds for the window to be drawn into, moved or resized, or for a
        property of it to change; whether it was."""
        if not _xlib.XPending(self.display) and wait > 0:
            select.select([self.fd], [], [], wait)
        changed = False
        event = _XEvent()
        while _xlib.XPending(self.display):
            _xlib.XNextEvent(self.display, ctypes.byref(event))
            if event.type == self.damage_event or (
                    event.type in (_CONFIGURE_NOTIFY, _PROPERTY_NOTIFY)
                    and window in (event.xmap.event, event.xmap.window)):
                changed = True
        if changed and damage:
            _damage.XDamageSubtract(self.display, damage, 0, 0)  # the next drawing is reported again
        return changed

    def watch(self, role, started, timeout=120.0, settle_ms=250.0, needs_content=True, interval_ms=2.0):
        """Waits for the map of the window with `role`, then reads it at once and at each change
        until `settle_ms` after its first frame with content (or after the map, when `needs_content`
        is false). Without DAMAGE the window is read every `interval_ms` instead."""
        window, mapped_at = self.wait_for_map(role, started, timeout)
        damage = 0
        if self.damage_event is not None:
            damage = _damage.XDamageCreate(self.display, window, _DAMAGE_REPORT_NON_EMPTY)
        _xlib.XSelectInput(self.display, window, _PROPERTY_CHANGE_MASK | _STRUCTURE_NOTIFY_MASK)
        _xlib.XFlush(self.display)
        samples = []
        deadline = time.monotonic() + timeout
        end = None
        try:
            while True:
                sample = self.sample(window, started)
                samples.append(sample)
                if end is None and (not needs_content or (sample.viewable and sample.content)):
                    end = started + (sample.at + settle_ms) / 1000
                while True:
                    now = time.monotonic()
                    if (end is not None and now >= end) or now > deadline:
                        return Launch(mapped_at, samples)
                    if not damage:
                        time.sleep(interval_ms / 1000)
                        break
                    if self._changes(window, damage, min(end or deadline, deadline) - now):
                        break
        finally:
            if damage:
                _damage.XDamageDestroy(self.display, damage)
                _xlib.XFlush(self.display)


def _more_than_two_colours(image):
    if image.bits_per_pixel != 32:
        raise RuntimeError(f"{image.bits_per_pixel} bits a pixel: only 32 are read")
    words = memoryview(ctypes.string_at(image.data, image.bytes_per_line * image.height)).cast("I")
    row_words = image.bytes_per_line // 4
    if row_words == image.width:
        distinct = set(words)
    else:
        distinct = set()
        for row in range(image.height):
            distinct.update(words[row * row_words:row * row_words + image.width])
    return len({colour & 0xFFFFFF for colour in distinct}) > 2
