#!/usr/bin/env python3
"""Checks that no two files of one unity-built target define the same file-local name.

Usage: check_unity_names.py ROOT TARGETS_FILE

Each library and test binary is compiled several files to a unit (cmake/VantorraOptions.cmake), and the
units are cut from the sorted file list, so any two files of a target may share a unit once a file is
added before them. In one unit two files' helpers of the same name are a compile error at best; at worst
one file's calls silently pick the other file's overload (Fraction(float, float) beside Fraction(double,
double)). So a name a source file declares for itself at namespace scope may come from one file of its
target only: functions and variables in an unnamed namespace or declared static, namespace-scope constants
and variables, types, enumerators of unscoped enumerations, type aliases and typedefs, and functions that
no header of the project declares. Two such names meet when their namespaces are the same or one holds the
other; names in unrelated namespaces cannot hide each other. A using-declaration or namespace alias only
names something that exists already, and a type alias written alike in the same namespace names the same
type: C++ allows such repeats in one unit, so several files may make them while they name the same thing.
A using-directive at namespace scope reaches into every later file of its unit, so each one is reported.
A macro a source file defines and does not #undef reaches into every later file of its unit too, whatever
their namespaces: it may not share its name with another file's own name (a function-like macro Clamp(x)
rewrites another file's function Clamp), and two files may define one macro only with the same text.

TARGETS_FILE is written by CMake: a line "target NAME" starts a target, every other line is one of its
source files (absolute, or relative to the folder of TARGETS_FILE). The headers are those below ROOT.
Prints every repeated name with the files and lines that define it and exits 1 when there is one. A file
the build generates (below the folder of TARGETS_FILE) that is not there yet is named and left out: it is
checked once it has been built.
"""

import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".cxx", ".c")
HEADER_ENDINGS = (".h", ".hpp", ".inl")

# Comments, literal texts, preprocessor lines and attributes, which name nothing. A quote after a word or
# digit is a digit separator (1'000), not a character literal.
HIDDEN = re.compile(r"""
    //[^\n]*|/\*.*?\*/
  | (?:u8|[uUL])?R"(?P<delimiter>[^()\\\s"]{0,16})\(.*?\)(?P=delimiter)"
  | "(?:\\.|[^"\\\n])*"
  | (?<![\w'])'(?:\\.|[^'\\\n])*'
  | ^[ \t]*\#(?:\\\n|/\*.*?\*/|[^\n])*
  | \[\[.*?\]\]
  | \b(?:alignas|__attribute__)\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)
""", re.S | re.M | re.X)
# What hides a preprocessor line from the macro scan: comments and literal texts (kept, as a replacement's text).
LITERALS = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?:u8|[uUL])?R"(?P<delimiter>[^()\\\s"]{0,16})\(.*?\)(?P=delimiter)"
  | "(?:\\.|[^"\\\n])*"
  | (?<![\w'])'(?:\\.|[^'\\\n])*'
""", re.S | re.X)
DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(define|undef)[ \t]+(\w+)(\()?((?:\\\n|[^\n])*)", re.M)
# The tokens: a line end, a hidden text, a word or punctuation; a number matches outside the group.
TOKEN = re.compile(r"""(\n|""|[A-Za-z_]\w*|::|->|\.\.\.|[^\s\w.]|\.(?!\d))|\.?\d(?:[eEpP][+-]|[\w.'])*""")

CLASS_KEYS = {"class", "struct", "union", "enum"}
# Words that are never the name a declaration declares.
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "char", "char16_t", "char32_t", "class", "const", "constexpr",
    "decltype", "double", "enum", "explicit", "extern", "float", "friend", "inline", "int", "long",
    "mutable", "noexcept", "operator", "register", "short", "signed", "sizeof", "static", "struct",
    "template", "thread_local", "typename", "union", "unsigned", "void", "volatile", "wchar_t",
}
STRING = "<string>"
BLOCK = "<block>"
CLASS = "<class>"
OPENING = ("(", "[", "<")
CLOSING = (")", "]", ">")
# Kinds of names that only name something declared elsewhere.
REFERENCES = ("using-declaration", "namespace alias")
PLAIN_NAME = re.compile(r"(::)?\w+(::\w+)*")


class Token:
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line


class Name:
    """One name a file declares at namespace scope. text: what a reference or alias names."""
    __slots__ = ("kind", "name", "line", "path", "internal", "definition", "text")

    def __init__(self, kind, name, line, path, internal, definition=True, text=""):
        self.kind = kind
        self.name = name
        self.line = line
        self.path = path
        self.internal = internal
        self.definition = definition
        self.text = text


def tokenize(text):
    """The words and punctuation of a file, without comments, preprocessor lines, attributes and numbers; a
    literal text is one token, STRING."""
    def hide(match):
        hidden = match.group()
        lines = "\n" * hidden.count("\n")
        return ' "" ' + lines if hidden[0] in "\"uULR" else lines

    tokens = []
    line = 1
    for text in TOKEN.findall(HIDDEN.sub(hide, text)):
        if text == "\n":
            line += 1
        elif text:
            tokens.append(Token(STRING if text == '""' else text, line))
    return tokens


def skip_group(tokens, index, opening, closing):
    """The index past the group that opens at tokens[index]."""
    depth = 0
    while index < len(tokens):
        if tokens[index].text == opening:
            depth += 1
        elif tokens[index].text == closing:
            depth -= 1
            if depth == 0:
                return index + 1
        index += 1
    return index


def top_level(statement):
    """(index, text) of the tokens outside brackets and template argument lists."""
    depth = 0
    for index, token in enumerate(statement):
        text = token.text
        if text in CLOSING and depth > 0:
            depth -= 1
        if depth == 0:
            yield index, text
        if text in OPENING:
            depth += 1


def strip_template_head(statement):
    """The statement without its template<...>; None for an explicit instantiation. (A specialisation,
    template<>, is left to name nothing: its name is followed by template arguments.)"""
    while statement and statement[0].text == "template":
        if len(statement) < 3 or statement[1].text != "<":
            return None
        end = next((index for index, text in top_level(statement[1:]) if text == ">"), len(statement)) + 1
        statement = statement[end + 1:]
    return statement


def is_word(text):
    return (text[:1].isalpha() or text[:1] == "_") and text not in KEYWORDS


class FileScanner:
    """Follows the scopes of one file and collects the names it declares at namespace scope."""

    def __init__(self, text):
        self.tokens = tokenize(text)
        self.index = 0
        self.names = []
        self.namespaces = set()
        self.balanced = True

    def scan(self):
        self.namespace_body((), False, False, closing=False)
        return self

    def add(self, kind, token, path, internal, **details):
        self.names.append(Name(kind, token.text, token.line, path, internal, **details))

    def skip_braces(self):
        """Skips the {...} at the current token; returns the tokens inside it."""
        start = self.index
        self.index = skip_group(self.tokens, self.index, "{", "}")
        if self.tokens[self.index - 1].text != "}" or self.index - 1 == start:
            self.balanced = False
        return self.tokens[start + 1:self.index - 1]

    def namespace_body(self, path, internal, c_linkage, closing=True):
        self.namespaces.add(path)
        statement = []
        depth = 0
        while self.index < len(self.tokens):
            token = self.tokens[self.index]
            text = token.text
            if text == "}" and depth == 0:
                self.index += 1
                if closing:
                    return
                self.balanced = False
                continue
            if text in ("(", "["):
                depth += 1
            elif text in (")", "]"):
                depth = max(depth - 1, 0)
            if text == "operator":
                statement.append(self.operator_name())
            elif text == ";" and depth == 0:
                self.index += 1
                self.declaration(statement, path, internal, c_linkage)
                statement = []
            elif text == "{" and depth > 0:
                self.initializer(statement)
            elif text == "{":
                if self.block(statement, path, internal, c_linkage):
                    statement = []
            else:
                statement.append(token)
                self.index += 1
        if closing:
            self.balanced = False

    def operator_name(self):
        """Joins "operator" and its symbol into one token: operator==, operator(), operator bool."""
        start = self.tokens[self.index]
        self.index += 1
        name = "operator"
        if self.index + 1 < len(self.tokens) and self.tokens[self.index].text == "(":
            name += "()"
            self.index += 2
        while self.index < len(self.tokens) and self.tokens[self.index].text not in ("(", ";", "{"):
            text = self.tokens[self.index].text
            name += " " + text if is_word(text) or text in KEYWORDS else text
            self.index += 1
        return Token(name, start.line)

    def block(self, statement, path, internal, c_linkage):
        """Handles the { after statement; returns True when the block ends the statement."""
        head = strip_template_head(statement)
        texts = [token.text for token in head or []]
        if texts[:1] == ["namespace"] or texts[:2] == ["inline", "namespace"]:
            named = tuple(text for text in texts if text not in ("inline", "namespace", "::"))
            self.index += 1
            self.namespace_body(path + named, internal or not named, c_linkage)
            return True
        if texts == ["extern", STRING]:
            self.index += 1
            self.namespace_body(path, internal, True)
            return True
        tops = [text for _, text in top_level(head or [])]
        if head is None or "=" in tops:
            return self.initializer(statement)
        class_key = next((index for index, text in top_level(head) if text in CLASS_KEYS), None)
        if class_key is not None and "(" not in tops:
            self.class_definition(head, class_key, statement, path, internal)
            return False
        if "(" in tops:
            return self.function_definition(head, statement, path, internal, c_linkage)
        return self.initializer(statement)

    def initializer(self, statement):
        line = self.tokens[self.index].line
        self.skip_braces()
        statement.append(Token(BLOCK, line))
        return False

    def class_definition(self, head, class_key, statement, path, internal):
        key = head[class_key].text
        position = class_key + 1
        scoped = key == "enum" and position < len(head) and head[position].text in ("class", "struct")
        position += scoped
        name = head[position] if position < len(head) and is_word(head[position].text) else None
        following = head[position + 1].text if name and position + 1 < len(head) else ""
        line = head[class_key].line
        body = self.skip_braces()
        # What follows the class declares variables of it: struct { ... } kTable[] = {...};
        del statement[len(statement) - len(head) + class_key:]
        statement.append(Token(CLASS, line))
        # A nested class defined outside its class, or a specialisation, names nothing new.
        if name and following not in ("::", "<"):
            self.add("type", name, path, internal)
        if key == "enum" and not scoped:
            for enumerator in self.enumerators(body):
                self.add("enumerator", enumerator, path, internal)

    @staticmethod
    def enumerators(body):
        """The first word of each item of an enumeration's body (its values may hold << and <)."""
        expect_name = True
        depth = 0
        for token in body:
            if token.text in ("(", "[", "{"):
                depth += 1
            elif token.text in (")", "]", "}"):
                depth -= 1
            elif depth == 0 and expect_name and is_word(token.text):
                yield token
            if depth == 0:
                expect_name = token.text == ","

    def function_definition(self, head, statement, path, internal, c_linkage):
        tops = list(top_level(head))
        opening = next(index for index, text in tops if text == "(")
        # The braces of a constructor's member initialisers: Type::Type(...) : member{...}, other{...} {
        if ":" in [text for index, text in tops if index > opening] and \
                (is_word(head[-1].text) or head[-1].text == ">"):
            return self.initializer(statement)
        self.skip_braces()
        name = head[opening - 1] if opening > 0 else None
        before = head[opening - 2].text if opening > 1 else ""
        # No type before the name: a macro such as TEST(Suite, Case) {. After :: or ~ the name belongs to
        # a class or namespace declared elsewhere.
        if name is None or not (is_word(name.text) or name.text.startswith("operator")) or \
                not before or before in ("::", "~"):
            return True
        specifiers = [token.text for token in head[:opening - 1]]
        if name.text == "main" or c_linkage or specifiers[:2] == ["extern", STRING]:
            return True
        self.add("function", name, path, internal or "static" in specifiers)
        return True

    def declaration(self, statement, path, internal, c_linkage):
        head = strip_template_head(statement)
        if not head:
            return
        texts = [token.text for token in head]
        if texts[0] == "using":
            self.using(head, texts, path, internal)
        elif texts[0] == "namespace" and texts[2:3] == ["="]:
            self.add("namespace alias", head[1], path, internal, text="".join(texts[3:]))
        elif texts[0] == "typedef":
            name = self.typedef_name(head)
            if name:
                self.add("typedef", name, path, internal, text=" ".join(texts[1:]))
        elif texts[0] in ("static_assert", "friend") or c_linkage or texts[:2] == ["extern", STRING]:
            return
        elif texts[-1] == CLASS or (len(texts) <= 3 and any(text in CLASS_KEYS for text in texts)):
            return  # a class definition or a forward declaration
        else:
            self.variables(head, texts, path, internal)

    def using(self, head, texts, path, internal):
        if texts[1:2] == ["namespace"]:
            self.add("using-directive", head[-1], path, internal, text="".join(texts[2:]))
        elif texts[2:3] == ["="]:
            self.add("alias", head[1], path, internal, text=" ".join(texts[3:]))
        elif is_word(texts[-1]):
            self.add("using-declaration", head[-1], path, internal,
                     text="".join(text for text in texts[1:] if text != "typename"))

    @staticmethod
    def typedef_name(head):
        # typedef void (*Callback)(int); names the word in the first parentheses.
        for index in range(len(head) - 2):
            if head[index].text == "(" and head[index + 1].text == "*" and is_word(head[index + 2].text):
                return head[index + 2]
        end = next((index for index, text in top_level(head) if text == "["), len(head))
        words = [token for token in head[:end] if is_word(token.text)]
        return words[-1] if words else None

    def variables(self, head, texts, path, internal):
        """Variables, constants and function declarations: int a = 1, b[2]; static void F(int);"""
        declarators = []
        start = 0
        assigned = False
        depth = 0
        for index, text in enumerate(texts):
            # After "=" a < or > may compare; before it they enclose template arguments.
            if text in ("(", "[", "{") or (text == "<" and not assigned):
                depth += 1
            elif (text in (")", "]", "}") or (text == ">" and not assigned)) and depth > 0:
                depth -= 1
            elif text == "=" and depth == 0:
                assigned = True
            elif text == "," and depth == 0:
                declarators.append((start, index))
                start = index + 1
                assigned = False
        declarators.append((start, len(texts)))
        specifiers = set(texts[:declarators[0][1]])
        constant = bool(specifiers & {"const", "constexpr"})
        local = internal or "static" in specifiers
        for number, (begin, end) in enumerate(declarators):
            name, stop = self.declarator(texts, begin, end)
            if name is None or (number == 0 and name == begin) or texts[name - 1] in ("::", "~"):
                continue  # a macro such as INSTANTIATE_TEST_SUITE_P(...); or a member defined outside
            if stop == "(":
                self.add("function", head[name], path, local, definition=False)
            else:
                defined = "extern" not in specifiers or stop == "="
                self.add("constant" if constant else "variable", head[name], path, local, definition=defined)

    @staticmethod
    def declarator(texts, begin, end):
        """The index of a declarator's name and the text after it."""
        depth = 0
        name = None
        for index in range(begin, end):
            text = texts[index]
            if depth == 0 and text in ("=", "[", BLOCK, ":"):
                return name, text
            if text == "(":
                # int (*callback)(int): the name is inside the first parentheses.
                if index + 2 < end and texts[index + 1] == "*" and is_word(texts[index + 2]):
                    return index + 2, "="
                if name is not None and depth == 0:
                    return name, "("
            if text == "<":
                depth += 1
            elif text == ">" and depth > 0:
                depth -= 1
            elif depth == 0 and is_word(text):
                name = index
        return name, ";"


def macros(text):
    """The macros a file defines and leaves defined: names of kind "macro", text their parameters and
    replacement with the spaces made alike. A literal text or raw string never holds a directive."""
    def hide(match):
        hidden = match.group()
        if match.group("comment") is not None:
            return " " + "\n" * hidden.count("\n") if hidden.startswith("/*") else ""
        return hidden if "\n" not in hidden else '""' + "\n" * hidden.count("\n")

    text = LITERALS.sub(hide, text)
    defined = {}
    for match in DIRECTIVE.finditer(text):
        directive, name, parameters, rest = match.groups()
        if directive == "undef":
            defined.pop(name, None)
            continue
        line = text.count("\n", 0, match.start(2)) + 1
        replacement = " ".join(rest.replace("\\\n", " ").split())
        defined[name] = Name("macro", name, line, (), False, text=("(" if parameters else "") + replacement)
    return list(defined.values())


def scan_file(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    scanned = FileScanner(text).scan()
    if path.endswith(SOURCE_ENDINGS):
        scanned.names += macros(text)
    return scanned


def file_aliases(scanned):
    """{(namespace, alias): what it names} of a file's namespace aliases."""
    return {(name.path, name.name): name.text for name in scanned.names if name.kind == "namespace alias"}


class Project:
    """What the headers below the root declare, and every namespace the scanned files open."""

    def __init__(self, root):
        self.root = root
        self.declared = set()
        self.namespaces = set()
        self.headers = []
        self.sources = {}
        self.synonyms = None
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [name for name in subfolders if not name.startswith((".", "build"))]
            for file_name in files:
                if file_name.endswith(HEADER_ENDINGS):
                    header = scan_file(os.path.join(folder, file_name))
                    self.headers.append(header)
                    self.namespaces |= header.namespaces
                    self.declared.update((name.path, name.name) for name in header.names
                                         if name.kind in ("function", "variable", "constant"))

    def source(self, path):
        if path not in self.sources:
            self.sources[path] = scan_file(path) if os.path.isfile(path) else None
            if self.sources[path]:
                self.namespaces |= self.sources[path].namespaces
        return self.sources[path]

    def own(self, name):
        """Whether a name a source file declares is its own, so must not be defined by another file."""
        if name.kind in ("function", "variable", "constant") and not name.internal:
            return name.definition and (name.path, name.name) not in self.declared
        return name.kind != "using-directive"

    def header_synonyms(self):
        """{qualified name: what it names} for the headers' using-declarations and aliases of plain names,
        so that Galvanor::Graphics::MeshHandle and Galvanor::Core::MeshHandle are known to be one type."""
        if self.synonyms is None:
            self.synonyms = {}
            for header in self.headers:
                aliases = file_aliases(header)
                for name in header.names:
                    text = name.text.replace(" ", "")
                    if name.kind in REFERENCES or (name.kind == "alias" and PLAIN_NAME.fullmatch(text)):
                        self.synonyms[name.path + (name.name,)] = self.resolve(text, name.path, aliases)
        return self.synonyms

    def resolve(self, text, path, aliases):
        """The qualified name that a name written at path means, following the file's namespace aliases."""
        parts = tuple(text.split("::"))
        if parts[0] == "":
            return parts[1:]
        for depth in range(len(path), -1, -1):
            scope = path[:depth]
            if (scope, parts[0]) in aliases:
                return self.resolve(aliases[(scope, parts[0])], scope, aliases) + parts[1:]
            if scope + parts[:1] in self.namespaces or scope + parts[:1] in (self.synonyms or {}):
                return scope + parts
        return parts

    def canonical(self, parts):
        """A qualified name with every header synonym at its front replaced by what it names."""
        synonyms = self.header_synonyms()
        for _ in range(32):
            prefix = next((length for length in range(len(parts), 0, -1) if parts[:length] in synonyms), 0)
            if not prefix or synonyms[parts[:prefix]] == parts[:prefix]:
                return parts
            parts = synonyms[parts[:prefix]] + parts[prefix:]
        return parts

    def meaning(self, source, name):
        """The qualified name of what a declaration stands for: of a reference, the thing it names."""
        if name.kind not in REFERENCES:
            return name.path + (name.name,)
        self.header_synonyms()
        return self.canonical(self.resolve(name.text, name.path, file_aliases(self.sources[source])))

    def clash(self, first, second):
        """Whether two files' declarations of one name can meet in a unit to different effect."""
        (source_a, name_a), (source_b, name_b) = first, second
        if source_a == source_b or source_a.endswith(".c") != source_b.endswith(".c"):
            return False
        # Names in nested namespaces can hide each other; names in unrelated namespaces cannot.
        shorter = min(len(name_a.path), len(name_b.path))
        if name_a.path[:shorter] != name_b.path[:shorter]:
            return False
        if name_a.kind == "macro" or name_b.kind == "macro":
            # The same macro defined alike twice is allowed; a macro meets any other name, in any namespace.
            return name_a.kind != name_b.kind or name_a.text != name_b.text
        if name_a.kind in REFERENCES or name_b.kind in REFERENCES:
            return self.meaning(source_a, name_a) != self.meaning(source_b, name_b)
        # A type alias written alike in the same namespace is looked up alike: it names the same type, and
        # C++ allows the repeat in one unit. Once the two differ they are reported.
        aliases = ("alias", "typedef")
        return not (name_a.kind in aliases and name_b.kind in aliases and name_a.path == name_b.path
                    and name_a.text == name_b.text)

    def check_target(self, target, sources, generated):
        problems = []
        found = {}
        shared = {}
        for source in sources:
            where = os.path.relpath(source, self.root)
            scanned = self.source(source)
            if scanned is None and source.startswith(generated):
                print(f"{target}: {where}: generated by the build and not built yet, so not checked")
                continue
            if scanned is None:
                problems.append(f"{target}: {where}: not found")
                continue
            if not scanned.balanced:
                problems.append(f"{target}: {where}: its braces do not pair up, so its names were not checked")
            for name in scanned.names:
                if name.kind == "using-directive":
                    problems.append(f"{target}: {where}:{name.line}: using namespace {name.text} at namespace "
                                    "scope reaches into every later file of its unit")
                elif self.own(name):
                    found.setdefault(name.name, []).append((source, name))
                elif name.definition:
                    shared.setdefault(name.name, []).append((source, name))
        for name_text in sorted(found):
            group = found[name_text]
            # A macro rewrites any name, also one that a header shares between files.
            if any(name.kind == "macro" for _, name in group):
                group = group + shared.get(name_text, [])
            clashing = set()
            for index, first in enumerate(group):
                for second in group[index + 1:]:
                    if self.clash(first, second):
                        clashing |= {(source, name.line, name.kind) for source, name in (first, second)}
            if clashing:
                problems.append(f"{target}: {name_text} is defined in more than one file:")
                problems += [f"  {os.path.relpath(source, self.root)}:{line}: {kind} {name_text}"
                             for source, line, kind in sorted(clashing)]
        return problems


def read_targets(targets_file):
    """{target: [source path, ...]} from the file CMake writes."""
    base = os.path.dirname(os.path.abspath(targets_file))
    targets = {}
    current = None
    with open(targets_file, encoding="utf-8") as listing:
        for line in listing:
            line = line.strip()
            if line.startswith("target "):
                current = targets.setdefault(line.split()[1], [])
            elif line.endswith(SOURCE_ENDINGS) and current is not None:
                current.append(os.path.normpath(os.path.join(base, line)))
    return targets


def main():
    if len(sys.argv) != 3 or not os.path.isdir(sys.argv[1]) or not os.path.isfile(sys.argv[2]):
        print("usage: check_unity_names.py ROOT TARGETS_FILE", file=sys.stderr)
        return 2
    project = Project(os.path.abspath(sys.argv[1]))
    targets = read_targets(sys.argv[2])
    for sources in targets.values():
        for source in sources:
            project.source(source)
    problems = []
    for target in sorted(targets):
        problems += project.check_target(target, sorted(set(targets[target])),
                                         os.path.dirname(os.path.abspath(sys.argv[2])) + os.sep)
    for problem in problems:
        print(problem)
    if problems:
        count = sum(not problem.startswith(" ") for problem in problems)
        print(f"{count} problem(s) with the file-local names of unity-built targets")
        return 1
    print(f"no file-local name is defined by two files of any of the {len(targets)} unity-built targets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
