#!/usr/bin/env python3
"""Sorts a library's sources into batches that are compiled as one translation unit each.

In a batch, what a source declares at namespace scope is seen by the sources after it, so two
sources share a batch only when neither can see or redefine what the other keeps to itself. Of
each source this reads:

- its file-local names: what it declares in an anonymous namespace, with `static`, `inline`,
  `constexpr` or as a template at namespace scope, its namespace-scope variables, the types it
  defines, the enumerators of its plain enums, its aliases and using-declarations, and the
  macros it invokes at namespace scope (`Q_DECLARE_METATYPE(X)` twice is an error);
- every identifier it names, member names after `.` and `->` aside.

Two sources conflict when a file-local name of one is named by the other (an identical alias in
both is fine); conflicting sources go to different batches. A source that reaches into the
sources after it (a `using namespace` at namespace scope, a macro it defines after its includes
and keeps, an #undef or #pragma) goes last in its batch. One that changes macros before its
includes, or holds a Q_OBJECT class (with its `#include "x.moc"`), is compiled alone.

Batches are cut from the sorted paths at points chosen by the file names alone, so adding or
removing a file changes only the batch it falls into, and the other batches' objects stay in
the compiler cache.

usage:
  UnityBatches.py sort <size> <list-file> <batch-file> <report-file>
      The list file holds the sources, one path a line, in the target's order; the batch file
      gets "<batch>\t<path>" lines in the order the batch's files are compiled, "-" for a
      source compiled alone, "\tlast" after each that must be compiled after the others.
  UnityBatches.py check <batch-file> <stamp-file> <resort-file>
      Reads the sources again and tells whether every batch still holds; touches the stamp
      when it does, else says why, touches the resort file (which the configure step depends
      on) and fails.
  UnityBatches.py sorted <resort-file>
      Marks the request to sort again as served: creates the resort file, dated 1970, so that
      it is older than what the configure step writes.
"""

import hashlib
import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(
    r"""
    (?P<newline>\n)
  | (?P<space>[ \t\r\f\v]+|\\\n)
  | (?P<linecomment>//[^\n]*)
  | (?P<blockcomment>/\*.*?\*/)
  | (?P<rawstring>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.'])*)
  | (?P<char>(?:u8|[uUL])?'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>::|->|.)
    """,
    re.VERBOSE | re.DOTALL,
)

# Keywords that take a parenthesised operand inside a declaration's head.
HEAD_CALLS = {"decltype", "alignas", "__attribute__", "noexcept", "requires", "sizeof",
              "alignof", "__declspec", "typeof", "explicit"}
TYPE_KEYS = {"class", "struct", "union", "enum"}
INTERNAL_KEYS = {"static", "inline", "constexpr", "consteval", "constinit", "thread_local"}
MACRO = re.compile(r"^[A-Z][A-Z0-9_]+$")
DIRECTIVE = re.compile(r"^\s*#\s*(\w+)\s*(.*)$", re.DOTALL)


class Source:
    def __init__(self, path):
        self.path = path
        self.local = set()          # names kept to this file
        self.local_scoped = set()   # the same as "N::x", N the namespace that holds x
        self.aliases = {}           # alias name -> what it stands for
        self.once = set()           # what a translation unit may hold once: macro invocations
                                    # at namespace scope, specialisations
        self.used = set()           # unqualified identifiers (and "::x")
        self.qualified = set()      # "N::x" for x named through a scope N
        self.alone = None           # why it must be compiled on its own
        self.last = None            # why it must come after the rest of its batch


def lex(text):
    """Tokens of the code and the preprocessor lines, comments and literals reduced."""
    tokens, directives = [], []
    line_start = True
    directive = None
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group(kind)
        if kind == "newline":
            if directive is not None:
                directives.append("".join(directive))
                directive = None
            line_start = True
            continue
        if kind in ("space", "linecomment", "blockcomment"):
            if directive is not None:
                directive.append(" ")
            if kind == "blockcomment" and "\n" in value and directive is None:
                line_start = True
            continue
        if directive is not None:
            directive.append(value)
            continue
        if line_start and value == "#":
            directive = ["#"]
            line_start = False
            continue
        line_start = False
        if kind in ("string", "rawstring"):
            tokens.append('"')
        elif kind == "char":
            tokens.append("'")
        elif kind == "number":
            tokens.append("0")
        else:
            tokens.append(value)
    if directive is not None:
        directives.append("".join(directive))
    return tokens, directives


class Parser:
    def __init__(self, tokens, source):
        self.t = tokens
        self.n = len(tokens)
        self.s = source
        self.namespaces = []

    def keep(self, name):
        self.s.local.add(name)
        if self.namespaces:
            self.s.local_scoped.add(self.namespaces[-1] + "::" + name)

    def at(self, i):
        return self.t[i] if i < self.n else ""

    def skip_balanced(self, i):
        """i is at an opening bracket; returns the index after its partner."""
        pairs = {"(": ")", "[": "]", "{": "}"}
        stack = [pairs[self.t[i]]]
        i += 1
        while i < self.n and stack:
            tok = self.t[i]
            if tok in pairs:
                stack.append(pairs[tok])
            elif tok == stack[-1]:
                stack.pop()
            elif tok in (")", "]", "}"):
                # unbalanced code: resynchronise on the closer
                while stack and stack[-1] != tok:
                    stack.pop()
                if stack:
                    stack.pop()
            i += 1
        return i

    def skip_angles(self, i):
        """i is at '<'; returns the index after the matching '>'."""
        depth = 0
        while i < self.n:
            tok = self.t[i]
            if tok in ("(", "[", "{"):
                i = self.skip_balanced(i)
                continue
            if tok == "<":
                depth += 1
            elif tok == ">":
                depth -= 1
                if depth == 0:
                    return i + 1
            elif tok in (";", "}"):
                return i
            i += 1
        return i

    def skip_statement(self, i):
        """Skips to after the ';' that ends the statement at this level."""
        while i < self.n:
            tok = self.t[i]
            if tok in ("(", "[", "{"):
                i = self.skip_balanced(i)
                continue
            if tok == ";":
                return i + 1
            if tok == "}":
                return i
            i += 1
        return i

    def text(self, start, end):
        return "".join(self.t[start:end])

    def parse_scope(self, i, anonymous):
        while i < self.n:
            tok = self.t[i]
            if tok == "}":
                return i + 1
            if tok == ";":
                i += 1
            elif tok == "namespace":
                i = self.parse_namespace(i, anonymous)
            elif tok == "using":
                i = self.parse_using(i)
            elif tok == "extern" and self.at(i + 1) == '"' and self.at(i + 2) == "{":
                i = self.parse_scope(i + 3, anonymous)
            elif tok in ("static_assert", "asm"):
                i = self.skip_statement(i)
            elif MACRO.match(tok) and self.at(i + 1) == "(":
                end = self.skip_balanced(i + 1)
                self.s.once.add(self.text(i, end))
                if tok.startswith("Q_GLOBAL_STATIC"):
                    args = self.t[i + 2:end - 1]
                    if "," in args:
                        after = args[args.index(",") + 1:]
                        if after and re.match(r"^\w+$", after[0]):
                            self.keep(after[0])
                i = end
            else:
                i = self.parse_declaration(i, anonymous)
        return i

    def parse_namespace(self, i, anonymous):
        j = i + 1
        while self.at(j) not in ("{", "=", ";", ""):
            j += 1
        if self.at(j) == "=":
            end = self.skip_statement(j)
            self.s.aliases[self.at(i + 1)] = self.text(j + 1, end - 1)
            return end
        if self.at(j) == "{":
            names = [tok for tok in self.t[i + 1:j] if tok not in ("::", "inline")]
            if names:
                self.namespaces.append(names[-1])
            end = self.parse_scope(j + 1, anonymous or not names)
            if names:
                self.namespaces.pop()
            return end
        return j + 1

    def parse_using(self, i):
        end = self.skip_statement(i)
        if self.at(i + 1) == "namespace":
            self.s.last = self.s.last or "a using-directive at namespace scope"
        elif self.at(i + 2) == "=":
            self.s.aliases[self.at(i + 1)] = self.text(i + 3, end - 1)
        else:
            names = [tok for tok in self.t[i + 1:end - 1] if re.match(r"^\w+$", tok)]
            if names:
                self.s.aliases[names[-1]] = self.text(i + 1, end - 1)
        return end

    def parse_declaration(self, i, anonymous):
        start = i
        head = []
        templated = False
        if self.at(i) == "template":
            templated = True
            i += 1
            if self.at(i) == "<":
                i = self.skip_angles(i)
        # typedef: the last name before ';', or the one inside "(*Name)"
        if self.at(i) == "typedef":
            end = self.skip_statement(i)
            words = [tok for tok in self.t[i + 1:end - 1] if re.match(r"^[A-Za-z_]\w*$", tok)]
            if "(" in self.t[i:end] and "*" in self.t[i:end]:
                k = self.t.index("*", i)
                if k + 1 < end and re.match(r"^\w+$", self.at(k + 1)):
                    words = [self.at(k + 1)]
            if words:
                self.keep(words[-1])
            return end
        angle = 0
        while i < self.n:
            tok = self.t[i]
            if tok == "[" and self.at(i + 1) == "[":
                i = self.skip_balanced(i)
                continue
            if tok in HEAD_CALLS and self.at(i + 1) == "(":
                i = self.skip_balanced(i + 1)
                continue
            if tok in TYPE_KEYS and angle == 0:
                return self.parse_type(start, i, anonymous)
            if tok == "operator":
                j = i + 1
                if self.at(j) == "(":
                    j += 2
                while j < self.n and self.t[j] != "(":
                    j += 1
                qualified = head and head[-1] == "::"
                name = "".join(self.t[i:j])
                return self.finish_function(j, start, head, name, qualified, anonymous, templated)
            if tok == "<":
                angle += 1
            elif tok == ">" and angle > 0:
                angle -= 1
            elif angle == 0 and tok in ("(", "=", "{", ";", "[", ":") or tok in ("}", ""):
                break
            head.append(tok)
            i += 1
        if self.at(i) in ("}", ""):
            return i
        names = [k for k, tok in enumerate(head) if re.match(r"^[A-Za-z_]\w*$", tok)]
        if not names:
            return self.skip_statement(i)
        k = names[-1]
        name = head[k]
        before = head[:k - 1] if k > 0 and head[k - 1] == "~" else head[:k]
        qualified = bool(before) and before[-1] == "::"
        if self.at(i) == "(" and name not in HEAD_CALLS:
            return self.finish_function(i, start, head, name, qualified, anonymous, templated)
        end = self.skip_statement(i)
        if not qualified and "extern" not in head and "friend" not in head:
            self.keep(name)
        return end

    def finish_function(self, i, start, head, name, qualified, anonymous, templated):
        j = self.skip_balanced(i) if self.at(i) == "(" else i
        # what follows the parameters: qualifiers, a trailing return type, '= delete', a body
        while j < self.n and self.t[j] not in (";", "{", "}"):
            if self.t[j] in ("(", "["):
                j = self.skip_balanced(j)
                continue
            if self.t[j] == "=" and self.at(j + 1) not in ("delete", "default", "0"):
                # a variable with a parenthesised declarator, e.g. "int (*f)(int) = g;"
                break
            j += 1
        if self.at(j) == "{":
            end = self.skip_balanced(j)
        elif self.at(j) == "}":
            end = j
        else:
            end = self.skip_statement(j)
        # A declaration without a body may as well be a variable: "const QLatin1String k("x");"
        internal = (anonymous or templated or any(tok in INTERNAL_KEYS for tok in head)
                    or (self.at(j) == ";" and "extern" not in head))
        if not qualified and internal and "friend" not in head:
            self.keep(name)
        return end

    def parse_type(self, start, i, anonymous):
        keyword = self.t[i]
        scoped = False
        j = i + 1
        if keyword == "enum" and self.at(j) in ("class", "struct"):
            scoped = True
            j += 1
        while self.at(j) == "[" and self.at(j + 1) == "[":
            j = self.skip_balanced(j)
        if self.at(j) in HEAD_CALLS and self.at(j + 1) == "(":
            j = self.skip_balanced(j + 1)
        name = None
        if re.match(r"^[A-Za-z_]\w*$", self.at(j)):
            name = self.t[j]
            j += 1
        qualified = self.at(j) == "::"
        # up to the body or the end of the statement
        k = j
        while k < self.n and self.t[k] not in ("{", ";", "(", "=", "}"):
            if self.t[k] == "<":
                k = self.skip_angles(k)
                continue
            k += 1
        if self.at(k) == "{":
            body_end = self.skip_balanced(k)
            if name and not qualified and self.at(j) != "<":
                self.keep(name)
            else:
                # a specialisation, or a class of another scope defined here
                self.s.once.add(self.text(start, k))
            if keyword == "enum" and not scoped:
                self.enumerators(k + 1, body_end - 1)
            # variables declared after the body: "} kTable[] = {...};"
            end = self.skip_statement(body_end)
            for tok in self.t[body_end:end]:
                if re.match(r"^[A-Za-z_]\w*$", tok) and tok not in INTERNAL_KEYS:
                    self.keep(tok)
                    break
            return end
        if self.at(k) == ";":
            if (name and self.t[k - 1] != name and not qualified
                    and re.match(r"^[A-Za-z_]\w*$", self.t[k - 1])):
                # "struct Foo kFoo;": a variable of an elaborated type
                self.keep(self.t[k - 1])
            return k + 1
        # an elaborated type in a function or variable declaration
        return self.parse_declaration_tail(start, k, anonymous)

    def parse_declaration_tail(self, start, k, anonymous):
        head = [tok for tok in self.t[start:k]]
        names = [tok for tok in head if re.match(r"^[A-Za-z_]\w*$", tok)]
        if self.at(k) == "(" and names:
            qualified = len(head) > 1 and head[-2] == "::"
            return self.finish_function(k, start, head, names[-1], qualified, anonymous, False)
        end = self.skip_statement(k)
        if names:
            self.keep(names[-1])
        return end

    def enumerators(self, i, end):
        expect = True
        while i < end:
            tok = self.t[i]
            if tok in ("(", "[", "{"):
                i = self.skip_balanced(i)
                continue
            if expect and re.match(r"^[A-Za-z_]\w*$", tok):
                self.keep(tok)
                expect = False
            elif tok == ",":
                expect = True
            i += 1


def scan(path):
    source = Source(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    tokens, directives = lex(text)
    parsed = [m.groups() for m in map(DIRECTIVE.match, directives) if m]
    includes = [k for k, (word, _) in enumerate(parsed) if word == "include"]
    last_include = includes[-1] if includes else -1
    defined, undefined = {}, {}
    for k, (word, rest) in enumerate(parsed):
        rest = rest.strip()
        name = re.match(r"^\w+", rest)
        if word == "define" and name:
            defined.setdefault(name.group(0), k)
        elif word == "undef" and name:
            undefined.setdefault(name.group(0), k)
        elif word == "pragma":
            source.last = source.last or "#pragma " + rest
        elif word == "include" and re.search(r"\.moc[\">]", rest):
            source.alone = source.alone or "#include " + rest
    # A macro set before the includes would change headers that another file of the batch
    # may already have read; one set after them reaches only the files that follow.
    early = sorted(n for n, k in defined.items() if k < last_include and n not in undefined)
    early += sorted(n for n, k in undefined.items() if k < last_include and n not in defined)
    if early:
        source.alone = source.alone or "changes %s before its includes" % ", ".join(early)
    kept = sorted(set(defined) - set(undefined))
    if kept:
        source.last = source.last or "defines " + ", ".join(kept)
    foreign = sorted(set(undefined) - set(defined))
    if foreign:
        source.last = source.last or "#undef " + ", ".join(foreign)
    for tok in ("Q_OBJECT", "Q_GADGET", "Q_NAMESPACE", "Q_NAMESPACE_EXPORT"):
        if tok in tokens:
            source.alone = source.alone or tok + " in the source"
    for k, tok in enumerate(tokens):
        if not re.match(r"^[A-Za-z_]\w*$", tok):
            continue
        before = tokens[k - 1] if k > 0 else ""
        if before in (".", "->"):
            continue
        if before == "::" and k > 1 and re.match(r"^[A-Za-z_]\w*$", tokens[k - 2]):
            source.qualified.add(tokens[k - 2] + "::" + tok)
        else:
            source.used.add(tok)
    Parser(tokens, source).parse_scope(0, False)
    return source


def reason(a, b):
    """Why a and b cannot share a batch, or None."""
    for x, y in ((a, b), (b, a)):
        clash = (x.local & y.used) | (x.local_scoped & y.qualified)
        if clash:
            return "%s keeps %s to itself, which %s names" % (x.path, sorted(clash)[0], y.path)
        for name, target in x.aliases.items():
            if name in y.used and y.aliases.get(name) != target:
                return "%s makes %s stand for %s, which %s names" % (x.path, name, target, y.path)
    clash = a.once & b.once
    if clash:
        return "both hold %s" % sorted(clash)[0]
    return None


def batches(sources, size):
    """[(batch name, [sources in the order they are compiled])] and notes on what was kept
    apart. A file that must come last is put last in its batch; CMake compiles a batch's files
    in the target's order, so those files go to the end of the target's sources."""
    # A chunk ends after a file whose name says so (one name in `size`); the cut points depend
    # on the names alone, so they stay where they are when other files come and go. A run of
    # short chunks is joined until it holds half the size, and a long one is split evenly:
    # both depend only on the chunks at hand, so a new file changes the batches beside it
    # at most.
    natural, chunk = [], []
    for source in sorted((s for s in sources if s.alone is None), key=lambda s: s.path):
        chunk.append(source)
        if int(hashlib.sha1(source.path.encode()).hexdigest(), 16) % size == 0:
            natural.append(chunk)
            chunk = []
    if chunk:
        natural.append(chunk)
    chunks, run = [], []
    for k, chunk in enumerate(natural):
        run += chunk
        if len(run) * 2 >= size or k == len(natural) - 1:
            pieces = -(-len(run) // (2 * size))
            for piece in range(pieces):
                chunks.append(run[len(run) * piece // pieces:len(run) * (piece + 1) // pieces])
            run = []
    notes = []

    def place(source, parts):
        for part in parts:
            if len(part) >= 2 * size or (source.last and any(other.last for other in part)):
                continue
            why = next(filter(None, (reason(source, other) for other in part)), None)
            if why is None:
                part.append(source)
                return True
            notes.append("apart: %s (%s)" % (source.path, why))
        return False

    chunk_parts = []
    for chunk in chunks:
        parts = []
        for source in [s for s in chunk if s.last is None] + [s for s in chunk if s.last]:
            if not place(source, parts):
                parts.append([source])
        chunk_parts.append(parts)
    # A file that shares no batch of its own chunk may join one of the chunks beside it.
    for k, parts in enumerate(chunk_parts):
        for part in [p for p in parts if len(p) == 1]:
            neighbours = [p for j in (k - 1, k + 1) if 0 <= j < len(chunk_parts)
                          for p in chunk_parts[j] if len(p) > 1]
            if place(part[0], neighbours):
                parts.remove(part)
    result = []
    for chunk, parts in zip(chunks, chunk_parts):
        base = re.sub(r"[^A-Za-z0-9]+", "_", chunk[0].path.rsplit(".", 1)[0]).strip("_")
        for letter, part in enumerate(parts):
            # the files that must come last after the others
            part.sort(key=lambda s: s.last is not None)
            result.append(("%s_%s" % (base, "abcdefghijklmnopqrstuvwxyz"[letter % 26]), part))
    return result, notes


def sort(size, list_file, batch_file, report_file):
    with open(list_file, encoding="utf-8") as f:
        paths = [line.strip() for line in f if line.strip()]
    sources = [scan(path) for path in paths]
    groups, notes = batches(sources, size)
    lines, report = [], []
    for name, members in groups:
        if len(members) == 1:
            lines.append("-\t%s" % members[0].path)
            continue
        report.append("%s: %s" % (name, " ".join(m.path for m in members)))
        for member in members:
            lines.append("%s\t%s%s" % (name, member.path, "\tlast" if member.last else ""))
    for source in sources:
        if source.alone is not None:
            lines.append("-\t%s" % source.path)
            report.append("alone: %s (%s)" % (source.path, source.alone))
        elif source.last is not None:
            report.append("last of its batch: %s (%s)" % (source.path, source.last))
    report.extend(notes)
    write_if_changed(batch_file, "\n".join(lines) + "\n")
    write_if_changed(report_file, "\n".join(report) + "\n")
    return 0


def check(batch_file, stamp_file, resort_file):
    groups = defaultdict(list)
    with open(batch_file, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] != "-":
                groups[fields[0]].append((fields[1], fields[2:] == ["last"]))
    faults = []
    for name, entries in groups.items():
        members = [scan(path) for path, _ in entries]
        for k, source in enumerate(members):
            if source.alone is not None:
                faults.append("%s must now be compiled alone (%s)" % (source.path, source.alone))
            elif source.last is not None and not entries[k][1]:
                faults.append("%s must now come last in its batch (%s)"
                              % (source.path, source.last))
            for other in members[:k]:
                why = reason(source, other)
                if why:
                    faults.append(why)
    if faults:
        sys.stderr.write("The sources must be sorted into batches again:\n  %s\n"
                         "The build configures itself again when it is run the next time.\n"
                         % "\n  ".join(faults))
        os.utime(resort_file)
        return 1
    with open(stamp_file, "w", encoding="utf-8"):
        pass
    return 0


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) == 6 and argv[1] == "sort":
        return sort(max(1, int(argv[2])), argv[3], argv[4], argv[5])
    if len(argv) == 5 and argv[1] == "check":
        return check(argv[2], argv[3], argv[4])
    if len(argv) == 3 and argv[1] == "sorted":
        with open(argv[2], "a", encoding="utf-8"):
            pass
        os.utime(argv[2], (0, 0))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
