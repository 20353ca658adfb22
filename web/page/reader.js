// kovapply's screen as text, for screen readers and other assistive technology: the
// program's 80 x 25 cells read a few times a second, the cells that move on their own (the
// ticker, the level meters, a scroll under way) left out, and once the rest has held still
// for a moment what changed is said in a live region, at a pace a person can follow: a new
// screen whole, else what the applicant acts on (the menu's chosen item, the field being
// typed into with its label and value, a question and its answer), else the words that
// changed. The whole screen is kept as text beside it, and readAll() says it on request.
'use strict';

// elements: {screen, focus, news} (the elements for the lines, for what the applicant acts
// on, and the live region); readScreen(): the program's kov_read_screen() as a string, or
// null when no program runs.
window.createKovapplyReader = function (elements, readScreen) {
  const COLUMNS = 80, ROWS = 25;
  const SAMPLE_MS = 150;
  const SETTLE_MS = 350;         // the still time before a change is said
  const TYPING_SETTLE_MS = 1000; // for a value being typed: said when the typing pauses
  const KEY_EFFECT_MS = 700;     // changes this soon after a key are the key's doing
  const RESTLESS_CHANGES = 2;    // cells changing this often on their own are left out...
  const RESTLESS_MS = 1500;      // ...while they do, within this time
  const MOVING_CELLS = 400;      // this many restless cells: the screen moves (a scroll), nothing is said

  let previous = null;           // the last sample
  let changedAt = null;          // per cell: when it last changed
  let ownChanges = null;         // per cell: times its character changed with no key before it
  let ownLooks = null;           // per cell: times its colours alone changed so
  let lastKeyAt = -Infinity;
  let movedAt = -Infinity;       // when the screen last moved as a whole
  let said = null;               // the view last said: {lines, focus}
  let timer = null;

  function parse(raw) {
    const lines = raw.split('\n');
    const [row, column, left, top, right, bottom] = lines[0].split(' ').map(Number);
    const text = [], attrs = [];
    for (let r = 0; r < ROWS; r++) {
      text.push(Array.from(lines[1 + r] || '').slice(0, COLUMNS).join('').padEnd(COLUMNS));
      const hex = lines[1 + ROWS + r] || '';
      const row = [];
      for (let c = 0; c < COLUMNS; c++) row.push(parseInt(hex.substr(c * 2, 2), 16) || 0);
      attrs.push(row);
    }
    return { cursor: { row, column }, window: { left, top, right, bottom }, text, attrs };
  }

  // ---- the screen's words -----------------------------------------------------------------

  // A character that is part of the words (letters, digits, punctuation); the rest (block
  // and line graphics, shades, dots of the pictures) is picture.
  const pictureCharacters = /[\u2500-\u25FF\u00B7\u2219\u2248\u2261~\u00A0\u2320\u2321\u00B0]/;
  const leaderCharacters = /(^|\s)[.\u00B7\u2219]{3,}/g;  // the dotted runs between a label and its value

  // The program's own spelling for speech: 0 for O, i for I and the Greek e in capital words.
  function speakable(word) {
    const letters = word.replace(/[^A-Za-z\u03B5]/g, '');
    if (!letters) return word;
    const capitals = letters.replace(/[i\u03B5]/g, '') === letters.replace(/[i\u03B5]/g, '').toUpperCase();
    if (!capitals) return word.replace(/\u03B5/g, 'e');
    return word.replace(/0/g, 'O').replace(/i/g, 'I').replace(/\u03B5/g, 'E');
  }

  // One line of cells as words: the pictures blanked, the leaders a colon, the groups apart
  // (three blanks or more) joined by a dash, so that a screen reader pauses between them.
  function readable(line) {
    let out = '';
    for (const character of line) out += pictureCharacters.test(character) ? ' ' : character;
    out = out.replace(/\u03C6/g, '/');  // the program's separator (MM/DD/YY)
    out = out.replace(leaderCharacters, '$1\u0001');
    const groups = out.split(/ {3,}/).map((group) => group.trim()).filter((group) => /[\p{L}\p{N}]/u.test(group));
    return groups.map((group) => group
      .replace(/\s*\u0001\s*$/, '')
      .replace(/:?\s*\u0001\s*/g, ': ')
      .replace(/\s+/g, ' ')
      .replace(/[\p{L}\p{N}\u03B5]+/gu, speakable)).filter((group) => group).join(' \u2014 ');
  }

  // ---- what the applicant acts on ---------------------------------------------------------

  function focusOf(screen, restless) {
    const { cursor, window: area, text, attrs } = screen;
    if (cursor.row >= 0) {
      const row = text[cursor.row];
      if (area.top === area.bottom && cursor.row === area.top && cursor.column >= area.left) {
        // A line being typed: the window is the field, the typed text ends at the cursor.
        let label = readable(row.slice(0, area.left));
        for (let r = cursor.row - 1; !label && r >= Math.max(0, cursor.row - 2); r--) label = readable(text[r]);
        return { kind: 'field', key: 'field ' + cursor.row + ' ' + area.left, label,
                 value: row.slice(area.left, cursor.column).trimEnd() };
      }
      // A key being asked for: the question is the line up to the cursor's cell.
      const label = readable(row.slice(0, cursor.column).replace(/\[\s*$/, ''));
      const answer = row[cursor.column];
      return { kind: 'question', key: 'question ' + cursor.row + ' ' + cursor.column, label,
               value: /[\p{L}\p{N}]/u.test(answer) ? answer : '' };
    }
    // A chosen item: a line of words on a coloured background, among the lines of words
    // above and below it in the same columns.
    for (let r = 0; r < ROWS; r++) {
      let first = -1, last = -1;
      for (let c = 0; c < COLUMNS; c++) {
        if ((attrs[r][c] & 0x70) && !restless[r * COLUMNS + c]) {
          if (first < 0) first = c;
          last = c;
        }
      }
      if (first < 0) continue;
      const item = (row) => readable(text[row].slice(first, last + 1));
      if (!item(r)) continue;
      let top = r, bottom = r;
      while (top > 0 && item(top - 1)) top--;
      while (bottom < ROWS - 1 && item(bottom + 1)) bottom++;
      if (top === bottom) continue;  // a coloured line alone is a picture's, not a choice
      const items = [];
      for (let row = top; row <= bottom; row++) items.push(item(row));
      return { kind: 'item', key: 'item ' + r, label: item(r), index: r - top + 1, items };
    }
    return { kind: 'none', key: 'none' };
  }

  function describe(focus) {
    if (focus.kind === 'field') return (focus.label ? focus.label + ' ' : '') + (focus.value || 'blank');
    if (focus.kind === 'question') return focus.label + ' ' + (focus.value || 'blank') + ' (y or n)';
    if (focus.kind === 'item') return focus.label + ', ' + focus.index + ' of ' + focus.items.length;
    return '';
  }

  // ---- sampling and saying ----------------------------------------------------------------

  // The screen's cells with the restless ones blank: what is compared and said.
  function stillCells(screen, restless) {
    const rows = [];
    for (let r = 0; r < ROWS; r++) {
      let row = '';
      for (let c = 0; c < COLUMNS; c++) row += restless[r * COLUMNS + c] ? ' ' : screen.text[r][c];
      rows.push(row);
    }
    return rows;
  }

  function sample() {
    const raw = readScreen();
    if (raw === null) return;
    const now = performance.now();
    const screen = parse(raw);
    if (!previous || !changedAt) {
      changedAt = new Float64Array(ROWS * COLUMNS).fill(now);
      ownChanges = Array.from({ length: ROWS * COLUMNS }, () => []);
      ownLooks = Array.from({ length: ROWS * COLUMNS }, () => []);
    } else {
      const byKey = now - lastKeyAt < KEY_EFFECT_MS;
      for (let r = 0; r < ROWS; r++) {
        for (let c = 0; c < COLUMNS; c++) {
          const character = screen.text[r][c] !== previous.text[r][c];
          if (!character && screen.attrs[r][c] === previous.attrs[r][c]) continue;
          const cell = r * COLUMNS + c;
          changedAt[cell] = now;
          if (!byKey) (character ? ownChanges : ownLooks)[cell].push(now);
          else ownChanges[cell].length = ownLooks[cell].length = 0;  // drawn anew by the key: not restless
        }
      }
    }
    previous = screen;
    const recent = (times) => {
      while (times.length && now - times[0] > RESTLESS_MS) times.shift();
      return times.length >= RESTLESS_CHANGES;
    };
    // Restless text is left out; cells whose colours alone move (a fade) keep their words
    // but are not waited for.
    const restless = ownChanges.map(recent);
    const restlessLook = ownLooks.map(recent);
    let stillFor = Infinity, moving = 0;
    for (let cell = 0; cell < changedAt.length; cell++) {
      if (restless[cell]) moving++;
      else if (!restlessLook[cell]) stillFor = Math.min(stillFor, now - changedAt[cell]);
    }
    if (moving >= MOVING_CELLS) movedAt = now;
    stillFor = Math.min(stillFor, now - movedAt);
    const focus = focusOf(screen, restless);
    const described = describe(focus);
    if (elements.focus.textContent !== described) elements.focus.textContent = described;
    const typing = said && focus.kind === 'field' && said.focus.key === focus.key;
    if (stillFor < (typing ? TYPING_SETTLE_MS : SETTLE_MS)) return;
    const cells = stillCells(screen, restless);
    if (said && said.focus.key === focus.key && said.focus.value === focus.value &&
        said.cells.every((row, r) => row === cells[r])) return;
    const news = newsOf(cells, focus);
    said = { cells, focus };
    showLines(cells.map(readable));
    if (news) say(news);
  }

  // What changed since the last thing said: the screen whole when most of it is new, else
  // the new focus, the new value, or the words that changed.
  function newsOf(cells, focus) {
    let changedCells = 0;
    const changed = [];
    for (let r = 0; r < ROWS; r++) {
      const before = said ? said.cells[r] : ' '.repeat(COLUMNS);
      // The changed cells in runs (a gap of three cells or more parts them), each out to the
      // gaps around it, so that whole words are said and a far change brings no others.
      const blank = (c) => c < 0 || c >= COLUMNS || cells[r][c] === ' ' || pictureCharacters.test(cells[r][c]);
      const runs = [];
      for (let c = 0; c < COLUMNS; c++) {
        if (cells[r][c] === before[c]) continue;
        changedCells++;
        const run = runs[runs.length - 1];
        if (run && c - run.last <= 3) run.last = c;
        else runs.push({ first: c, last: c });
      }
      let shownTo = -1;
      for (let { first, last } of runs) {
        while (first > 0 && !(blank(first - 1) && blank(first - 2) && blank(first - 3))) first--;
        while (last < COLUMNS - 1 && !(blank(last + 1) && blank(last + 2) && blank(last + 3))) last++;
        first = Math.max(first, shownTo + 1);
        if (first > last) continue;
        shownTo = last;
        const words = readable(cells[r].slice(first, last + 1));
        if (words) changed.push(words);
      }
    }
    const newScreen = !said || changedCells > ROWS * COLUMNS * 0.3;
    if (newScreen) {
      if (focus.kind === 'item') return focus.items.join('. ') + '. Chosen: ' + describe(focus) + '.';
      if (focus.kind !== 'none') return describe(focus);
      return cells.map(readable).filter((line) => line).join('. ');
    }
    if (said.focus.key !== focus.key && focus.kind !== 'none') return describe(focus);
    if (said.focus.key === focus.key && said.focus.value !== focus.value) return focus.value || 'blank';
    // While a field or question waits, the rest of its picture is kept as text, not said.
    if (focus.kind === 'field' || focus.kind === 'question') return '';
    return changed.join('. ');
  }

  function showLines(lines) {
    const shown = lines.filter((line) => line);
    const nodes = elements.screen.children;
    for (let i = 0; i < shown.length; i++) {
      if (i >= nodes.length) elements.screen.appendChild(document.createElement('p'));
      if (nodes[i].textContent !== shown[i]) nodes[i].textContent = shown[i];
    }
    while (nodes.length > shown.length) nodes[nodes.length - 1].remove();
  }

  // Said in the live region; the same text twice in a row is said again (a new node).
  function say(text) {
    const line = document.createElement('p');
    line.textContent = text;
    elements.news.replaceChildren(line);
  }

  return {
    // A key or a tap went to the program: what changes next is its doing, not a ticker's.
    keyPressed() { lastKeyAt = performance.now(); },
    start() {
      if (!timer) timer = setInterval(sample, SAMPLE_MS);
    },
    stop() {
      if (timer) clearInterval(timer);
      timer = null;
    },
    // A new program: nothing of the last one is kept.
    reset() {
      previous = null;
      ownLooks = null;
      changedAt = null;
      said = null;
    },
    // Says the whole screen (its still part) and what the applicant acts on.
    readAll() {
      sample();
      const lines = said ? said.cells.map(readable).filter((line) => line) : [];
      const focus = elements.focus.textContent;
      say([...lines, focus].filter((part) => part).join('. ') || 'The screen is blank.');
    },
    sampleNow: sample,
  };
};
