"""The fewest bytes an xterm-256color writer needs for one screen change: the floor that the
terminal output per key is measured against.

The model (RESULTS.md repeats it):
- Every cell that looks different afterwards is written once, as its glyph in UTF-8, in its own
  colours. A cell looks different when its glyph or background changed, or its text colour for
  a glyph that shows one (a blank shows none). Unchanged cells may be written again to bridge a
  gap, in the colours current at that moment.
- Colours change by SGR in its shortest form: 3x/4x for the colours 0..7, 9x/10x for 8..15,
  38;5;n / 48;5;n beyond, both in one sequence where both change. The update starts in the
  colours the terminal's pen has when it begins.
- The cells are written in screen order. A run of cells in other colours, and a changed cell
  standing alone between unchanged ones, may instead wait for a pass of its colours after the
  others (one SGR for all of them, the cells visited in screen order: a column of lone cells
  costs a line feed and a backspace per cell); the first pass then steps over a waiting cell
  with one byte, or moves over it. A pass's first move is counted as the cheapest from any
  place where the pass before it could end.
- The cursor moves by the cheapest of cup (and its short forms ESC [ H, ESC [ n H), hpa, vpa,
  cuf, cub, cuu, cud, cuf1 (ESC [ C), cub1 (BS), ri (ESC M), cr, and line feeds that keep the
  column (the terminal's output processing off), and their combinations: down or up, then
  across, with or without a carriage return first.
- Not counted as means: tab stops (a writer does not own them), REP, ECH, EL, insertions,
  deletions and scrolling (on the keys measured no changed run repeats one glyph or is a
  shifted copy of other cells, and cells turn blank only one or two at a time).
"""

def _digits(n):
    return len(str(n))


def _colour_code(index, ground):
    """The SGR parameter text for palette `index` as text (ground 3) or background (ground 4)."""
    if index < 0:
        return f"{ground}9"
    if index < 8:
        return f"{ground}{index}"
    if index < 16:
        return f"{ground + 6}{index - 8}" if ground == 3 else f"10{index - 8}"
    if index > 255:
        r, g, b = index >> 16 & 255, index >> 8 & 255, index & 255
        return f"{ground}8;2;{r};{g};{b}"
    return f"{ground}8;5;{index}"


def sgr_cost(current, wanted, blank):
    """Bytes of the SGR that takes colours `current` to `wanted` (fg, bg) for a cell; a blank
    needs only its background."""
    codes = []
    if not blank and current[0] != wanted[0]:
        codes.append(_colour_code(wanted[0], 3))
    if current[1] != wanted[1]:
        codes.append(_colour_code(wanted[1], 4))
    if not codes:
        return 0
    return 3 + sum(len(c) for c in codes) + len(codes) - 1


def _vertical(from_line, from_col, to_line):
    """(cost, column after) pairs for getting from line `from_line` to `to_line`."""
    k = to_line - from_line
    if k == 0:
        return [(0, from_col)]
    vpa = 3 + _digits(to_line + 1)
    if k > 0:
        return [(min(k, 3 if k == 1 else 3 + _digits(k), vpa), from_col)]
    k = -k
    return [(min(2 if k == 1 else 3 + _digits(k), vpa), from_col)]


def _across(from_col, to_col):
    if from_col == to_col:
        return 0
    hpa = 3 if to_col == 0 else 3 + _digits(to_col + 1)
    d = to_col - from_col
    if d > 0:
        return min(3 if d == 1 else 3 + _digits(d), hpa)
    d = -d
    return min(d, 3 if d == 1 else 3 + _digits(d), hpa)


def cup_cost(line, col):
    if line == 0 and col == 0:
        return 3
    return 3 + _digits(line + 1) + (0 if col == 0 else 1 + _digits(col + 1))


class Change:
    """One screen change: the cells before and after (lists of (glyph, fg, bg), row by row),
    the cursor before and after ((line, column) from 0) and the pen's colours (fg, bg) before."""

    def __init__(self, before, after, cursor_before, cursor_after, pen, cols=80):
        self.cols = cols
        self.pen = pen
        self.before, self.after = before, after
        self.cursor_before, self.cursor_after = cursor_before, cursor_after
        self.changed = [self._differs(b, a) for b, a in zip(before, after)]

    @staticmethod
    def blank(glyph):
        return glyph in (" ", "\u00a0")

    def _differs(self, b, a):
        if b[0] != a[0] or b[2] != a[2]:
            return True
        return not self.blank(a[0]) and b[1] != a[1]

    def glyph_bytes(self, index):
        return len(self.after[index][0].encode())

    def fits(self, index, state):
        glyph, fg, bg = self.after[index]
        return bg == state[1] and (self.blank(glyph) or fg == state[0])

    def state_of(self, index):
        return self.after[index][1], self.after[index][2]

    def same_colours(self, index, state):
        glyph, fg, bg = self.after[index]
        return bg == state[1] and (self.blank(glyph) or fg == state[0])

    def move(self, start, index, state, placeholders):
        """The cheapest way from cursor `start` ((line, column) or None) to cell `index`, the
        colours being `state`: moves, or writing the cells between again."""
        line, col = divmod(index, self.cols)
        best = cup_cost(line, col)
        if start is None:
            return best
        from_line, from_col = start
        for cost, column in _vertical(from_line, from_col, line):
            for begin, extra in ((column, 0), (0, 1)):
                across = _across(begin, col)
                # Writing nine cells again costs more than any cup of this screen.
                if begin < col < begin + 9:
                    across = min(across, self._bridge(line, begin, col, state, placeholders))
                best = min(best, cost + extra + across)
        return best

    def _bridge(self, line, begin, end, state, placeholders):
        total = 0
        for col in range(begin, end):
            index = line * self.cols + col
            if index in placeholders:
                total += 1
            elif not self.changed[index] and self.fits(index, state):
                total += self.glyph_bytes(index)
            else:
                return float("inf")
        return total


def floor_bytes(change):
    """The fewest bytes for `change` under the model above."""
    cols = change.cols
    order = [i for i, c in enumerate(change.changed) if c]
    target = change.cursor_after[0] * cols + change.cursor_after[1]
    if not order:
        return _final_move(change, change.cursor_before, target, change.pen)

    # The colours most changed cells need; every other cell belongs to a run in its colours.
    counts = {}
    for i in order:
        if not Change.blank(change.after[i][0]):
            counts[change.state_of(i)] = counts.get(change.state_of(i), 0) + 1
    main = max(counts, key=counts.get) if counts else change.state_of(order[0])

    # Items in screen order: single main cells, and runs of adjacent cells in one other colour.
    items = []
    for i in order:
        if change.same_colours(i, main):
            items.append(("main", [i], main))
            continue
        state = change.state_of(i)
        last = items[-1] if items else None
        if (last and last[0] == "run" and last[1][-1] == i - 1 and i % cols != 0 and
                change.same_colours(i, last[2])):
            last[1].append(i)
        else:
            items.append(("run", [i], state))

    # Dynamic programme over the items: each drawn in place, or (a run, a lone cell) waiting for
    # its colours' pass.
    def end_of(cells):
        line, col = divmod(cells[-1], cols)
        return line, min(col + 1, cols - 1)

    moves = {}

    def move(start, index, colours, holes):
        key = (start, index, colours, holes)
        if key not in moves:
            moves[key] = change.move(start, index, colours, holes)
        return moves[key]

    # Where a pass may start from: where pass 1 may end (after its last cell that cannot wait,
    # or after a cell that may wait and comes later), or where a pass of other colours may end
    # (after a cell of those colours that may wait). The cheapest such move into a pass's first
    # cell is counted for it, whatever the order of the passes.
    waitable = [k for k, (kind, cells, state) in enumerate(items)
                if kind == "run" or _alone(change, cells[0])]
    fixed = [k for k in range(len(items)) if k not in set(waitable)]
    last_fixed = fixed[-1] if fixed else -1
    # (The cursor stays where it was only if pass 1 writes nothing.)
    pass_one_ends = {end_of(items[k][1]) for k in fixed[-1:]} or {change.cursor_before}
    pass_one_ends |= {end_of(items[k][1]) for k in waitable if k > last_fixed}
    entries_into = {}

    def entry(index, colours):
        if (index, colours) not in entries_into:
            ends = pass_one_ends | {end_of(items[k][1]) for k in waitable
                                    if items[k][2] != colours}
            entries_into[(index, colours)] = min(move(e, index, colours, frozenset())
                                                 for e in ends)
        return entries_into[(index, colours)]

    # Entry key: (cursor after the last pass-1 write, colours of pass 1, cells waiting since that
    # write, per waiting colour: (its pass's last cells, whether all its cells are blanks)).
    entries = {(change.cursor_before, change.pen, frozenset(), ()): 0}
    for kind, cells, state in items:
        item_end = end_of(cells)
        glyphs = sum(change.glyph_bytes(i) for i in cells)
        blank = all(Change.blank(change.after[i][0]) for i in cells)
        may_wait = kind == "run" or _alone(change, cells[0])
        new_entries = {}

        def keep(key, cost):
            if cost < new_entries.get(key, float("inf")):
                new_entries[key] = cost

        for (cursor, colours, holes, passes), cost in entries.items():
            # Drawn now, in pass 1; blanks leave the text colour as it was.
            drawn = cost + move(cursor, cells[0], colours, holes) + \
                sgr_cost(colours, state, blank) + glyphs
            keep((item_end, (colours[0] if blank else state[0], state[1]), frozenset(), passes),
                 drawn)
            if not may_wait:
                continue
            # Waiting for the pass of its colours.
            others = tuple(p for p in passes if p[0] != state)
            mine = [p for p in passes if p[0] == state]
            if mine:
                _, last, all_blank = mine[0]
                step = move(end_of(last), cells[0], state, frozenset())
                new = (state, tuple(cells), all_blank and blank)
            else:
                step = entry(cells[0], state)
                new = (state, tuple(cells), blank)
            keep((cursor, colours, holes | frozenset(cells), tuple(sorted(others + (new,)))),
                 cost + step + glyphs)
        entries = _prune(new_entries)

    best = float("inf")
    for (cursor, colours, holes, passes), cost in entries.items():
        # The colour changes of the waiting passes in their best order, then the cursor home.
        for sequence in _permutations(list(passes)):
            total, position, current = cost, cursor, colours
            for state, last, blank in sequence:
                total += sgr_cost(current, state, blank)
                position, current = end_of(last), (current[0] if blank else state[0], state[1])
            total += _final_move(change, position, target, current)
            best = min(best, total)
    return best


# No move on this screen costs more than this (cup of the farthest cell).
_LONGEST_MOVE = 8


def _prune(entries):
    """Drops entries that can no longer win. Entries alike but for where their waiting passes
    last ended can differ later only in the move out of each such place (to the pass's next
    cell, or on after the pass), and no move costs more than _LONGEST_MOVE."""
    groups = {}
    for key, cost in entries.items():
        cursor, colours, holes, passes = key
        like = (cursor, colours, holes, tuple((p[0], p[2]) for p in passes))
        best = groups.get(like)
        if best is None or cost < best:
            groups[like] = cost
    kept = {}
    for key, cost in entries.items():
        cursor, colours, holes, passes = key
        like = (cursor, colours, holes, tuple((p[0], p[2]) for p in passes))
        if cost <= groups[like] + _LONGEST_MOVE * len(passes):
            kept[key] = cost
    return kept


def _alone(change, index):
    """Whether changed cell `index` has no changed neighbour on its line."""
    col = index % change.cols
    left = col > 0 and change.changed[index - 1]
    right = col + 1 < change.cols and change.changed[index + 1]
    return not left and not right


def _final_move(change, position, target, colours):
    line, col = divmod(target, change.cols)
    if position == (line, col):
        return 0
    return change.move(position, target, colours, set())


def _permutations(items):
    if len(items) <= 1:
        return [items]
    out = []
    for i, item in enumerate(items):
        for rest in _permutations(items[:i] + items[i + 1:]):
            out.append([item] + rest)
    return out
