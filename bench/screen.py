"""An emulated terminal (libvterm through ctypes): the cells a terminal shows after given bytes.

A cell is (glyph, fg, bg): the glyph as text (" " for an empty cell), the colours as palette
indexes, -1 for the terminal's default colour, 0x1000000 | rgb for a direct colour; reverse
video is already applied.
"""
import ctypes
import ctypes.util

_library = ctypes.util.find_library("vterm") or "libvterm.so.0"
_vterm = ctypes.CDLL(_library)


class _Position(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Colour(ctypes.Structure):
    _fields_ = [("type", ctypes.c_uint8), ("a", ctypes.c_uint8), ("b", ctypes.c_uint8),
                ("c", ctypes.c_uint8)]


class _Cell(ctypes.Structure):
    _fields_ = [("chars", ctypes.c_uint32 * 6), ("width", ctypes.c_char),
                ("attrs", ctypes.c_uint32), ("fg", _Colour), ("bg", _Colour)]


assert ctypes.sizeof(_Cell) == 40, "VTermScreenCell has another layout in this libvterm"

_OUTPUT = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p)
_vterm.vterm_new.restype = ctypes.c_void_p
_vterm.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
_vterm.vterm_free.argtypes = [ctypes.c_void_p]
_vterm.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
_vterm.vterm_obtain_screen.restype = ctypes.c_void_p
_vterm.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
_vterm.vterm_obtain_state.restype = ctypes.c_void_p
_vterm.vterm_obtain_state.argtypes = [ctypes.c_void_p]
_vterm.vterm_screen_enable_altscreen.argtypes = [ctypes.c_void_p, ctypes.c_int]
_vterm.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
_vterm.vterm_input_write.restype = ctypes.c_size_t
_vterm.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_vterm.vterm_output_set_callback.argtypes = [ctypes.c_void_p, _OUTPUT, ctypes.c_void_p]
_vterm.vterm_screen_get_cell.argtypes = [ctypes.c_void_p, _Position, ctypes.POINTER(_Cell)]
_vterm.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Position)]


class _Value(ctypes.Union):
    _fields_ = [("number", ctypes.c_int), ("string", ctypes.c_char_p), ("colour", _Colour)]


_vterm.vterm_state_get_penattr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(_Value)]
_FOREGROUND, _BACKGROUND = 8, 9  # VTermAttr

_REVERSE = 1 << 5  # VTermScreenCellAttrs: bold:1 underline:2 italic:1 blink:1 reverse:1


def _colour(colour):
    if colour.type & 0x06:  # the default foreground or background
        return -1
    if colour.type & 0x01:  # indexed
        return colour.a
    return 0x1000000 | colour.a << 16 | colour.b << 8 | colour.c


class Terminal:
    """A terminal of `rows` x `cols` that takes the bytes a program writes to it."""

    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self._vt = _vterm.vterm_new(rows, cols)
        _vterm.vterm_set_utf8(self._vt, 1)
        # Answers to queries go nowhere: no program reads them here.
        self._discard = _OUTPUT(lambda data, length, user: None)
        _vterm.vterm_output_set_callback(self._vt, self._discard, None)
        self._screen = _vterm.vterm_obtain_screen(self._vt)
        self._state = _vterm.vterm_obtain_state(self._vt)
        _vterm.vterm_screen_enable_altscreen(self._screen, 1)
        _vterm.vterm_screen_reset(self._screen, 1)
        self._cell = _Cell()

    def __del__(self):
        if getattr(self, "_vt", None):
            _vterm.vterm_free(self._vt)
            self._vt = None

    def feed(self, data):
        if data:
            _vterm.vterm_input_write(self._vt, bytes(data), len(data))

    def cells(self):
        """Every cell, row by row: a list of rows * cols (glyph, fg, bg)."""
        out = []
        cell = self._cell
        for row in range(self.rows):
            for col in range(self.cols):
                _vterm.vterm_screen_get_cell(self._screen, _Position(row, col), ctypes.byref(cell))
                glyph = ""
                for c in cell.chars:
                    if c == 0 or c == 0xFFFFFFFF:  # the end, or the right half of a wide glyph
                        break
                    glyph += chr(c)
                glyph = glyph or (" " if cell.chars[0] == 0 else "")
                fg, bg = _colour(cell.fg), _colour(cell.bg)
                if cell.attrs & _REVERSE:
                    fg, bg = bg, fg
                out.append((glyph, fg, bg))
        return out

    def cursor(self):
        """The cursor as (line, column), both from 0."""
        position = _Position()
        _vterm.vterm_state_get_cursorpos(self._state, ctypes.byref(position))
        return position.row, position.col

    def pen(self):
        """The colours the next character would be written in, as (fg, bg)."""
        colours = []
        for attr in (_FOREGROUND, _BACKGROUND):
            value = _Value()
            _vterm.vterm_state_get_penattr(self._state, attr, ctypes.byref(value))
            colours.append(_colour(value.colour))
        return tuple(colours)

    def snapshot(self):
        """The cells, the cursor and the pen's colours."""
        return self.cells(), self.cursor(), self.pen()
