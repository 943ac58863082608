#!/usr/bin/env python3
"""How cmake/UnityBatches.py sorts sources into batches: files that would meet in one
translation unit are kept apart, files that reach into the files after them go last or alone,
and a change to a source that breaks its batch is caught before the batch is compiled."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import UnityBatches  # noqa: E402


class Tree:
    """Sources in a temporary folder, the way a library lists them."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        self.paths = []

    def add(self, path, text):
        full = os.path.join(self.dir.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
        if path not in self.paths:
            self.paths.append(path)

    def sort(self, size=8):
        """{path: batch name or None} and the batch file written."""
        cwd = os.getcwd()
        os.chdir(self.dir.name)
        try:
            with open("list.txt", "w", encoding="utf-8") as f:
                f.write("\n".join(self.paths) + "\n")
            UnityBatches.sort(size, "list.txt", "batches.txt", "report.txt")
            assignment = {}
            with open("batches.txt", encoding="utf-8") as f:
                for line in f:
                    fields = line.rstrip("\n").split("\t")
                    assignment[fields[1]] = None if fields[0] == "-" else fields[0]
            with open("report.txt", encoding="utf-8") as f:
                self.report = f.read()
            return assignment
        finally:
            os.chdir(cwd)

    def check(self):
        cwd = os.getcwd()
        os.chdir(self.dir.name)
        try:
            if os.path.exists("checked"):
                os.remove("checked")
            open("resort", "w").close()
            os.utime("resort", (0, 0))
            result = UnityBatches.check("batches.txt", "checked", "resort")
            return result, os.path.exists("checked"), os.path.getmtime("resort") > 0
        finally:
            os.chdir(cwd)

    def together(self, assignment, a, b):
        return assignment[a] is not None and assignment[a] == assignment[b]


PLAIN = '#include "Models/Thing.h"\n\nint Thing::size() const { return 1; }\n'


class SortTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()
        self.addCleanup(self.tree.dir.cleanup)

    def fill(self, count=6):
        for k in range(count):
            self.tree.add("Models/Plain%d.cpp" % k, PLAIN.replace("Thing", "Plain%d" % k))

    def test_files_with_nothing_of_their_own_share_a_batch(self):
        self.fill()
        assignment = self.tree.sort()
        self.assertEqual(len(set(assignment.values())), 1, assignment)
        self.assertIsNotNone(assignment["Models/Plain0.cpp"])

    def test_file_local_names_keep_files_apart(self):
        # (what a.cpp holds, what b.cpp holds, whether they may share a batch)
        cases = [
            ("namespace {\nint helper() { return 1; }\n}\n",
             "namespace {\nint helper() { return 2; }\n}\n", False),
            ("static int helper(long) { return 1; }\n",
             "int f() { return helper(2); }\n", False),
            ("namespace {\nstruct Entry { int x; };\n}\n",
             "void g() { Entry e; (void)e; }\n", False),
            ("const int kLimit = 3;\n", "int h() { return kLimit; }\n", False),
            ("namespace {\nenum Mode { Fast, Slow };\n}\n", "int m() { return Fast; }\n", False),
            ("Q_DECLARE_METATYPE(std::optional<int>)\n",
             "Q_DECLARE_METATYPE(std::optional<int>)\n", False),
            ("using Map = QHash<int, int>;\n", "Map m;\n", False),
            # a member of the same name is no clash, and neither is a name of another scope
            ("namespace {\nint helper() { return 1; }\n}\n",
             "int f(Thing t) { return t.helper() + t->helper(); }\n", True),
            ("namespace Calendar {\nnamespace {\nint helper() { return 1; }\n}\n}\n",
             "int f() { return Tasks::helper(); }\n", True),
            ("namespace Calendar {\nnamespace {\nint helper() { return 1; }\n}\n}\n",
             "int f() { return Calendar::helper(); }\n", False),
            # the same alias in both files stands for the same thing
            ("namespace json = boost::json;\n", "namespace json = boost::json;\njson::value v;\n",
             True),
            ("namespace json = boost::json;\n", "void json();\n", False),
            # out-of-line members and functions the headers declare belong to the program
            ("int Thing::helper() { return 1; }\nQString rawValue(Kind k) { return {}; }\n",
             "int f(Kind k) { return helper() + rawValue(k).size(); }\n", True),
        ]
        for a, b, together in cases:
            with self.subTest(a=a, b=b):
                tree = Tree()
                self.addCleanup(tree.dir.cleanup)
                tree.add("Models/A.cpp", '#include "Models/A.h"\n' + a)
                tree.add("Models/B.cpp", '#include "Models/B.h"\n' + b)
                assignment = tree.sort()
                self.assertEqual(tree.together(assignment, "Models/A.cpp", "Models/B.cpp"),
                                 together, tree.report)

    def test_comments_and_strings_are_not_read_as_code(self):
        self.tree.add("Models/A.cpp", 'namespace {\nint helper() { return 1; }\n}\n')
        self.tree.add("Models/B.cpp", '// helper() is not called here\n'
                      'const char *text = "helper()";\nauto raw = R"x(helper())x";\n'
                      "int n = 1'000;\n")
        assignment = self.tree.sort()
        self.assertTrue(self.tree.together(assignment, "Models/A.cpp", "Models/B.cpp"),
                        self.tree.report)

    def test_files_that_reach_into_the_next_files(self):
        self.fill()
        self.tree.add("Models/UsesDirective.cpp",
                      '#include "Models/X.h"\nusing namespace Messages;\n')
        self.tree.add("Models/UsesDirective2.cpp",
                      '#include "Models/Y.h"\nusing namespace Messages;\n')
        self.tree.add("Models/LateMacro.cpp", '#include "Models/Z.h"\n#define LOCAL 1\n')
        self.tree.add("Models/TidyMacro.cpp",
                      '#include "Models/Z.h"\n#define LOCAL2 1\nint a = LOCAL2;\n#undef LOCAL2\n')
        self.tree.add("Models/EarlyMacro.cpp", '#define QT_NO_CAST 1\n#include "Models/W.h"\n')
        self.tree.add("Models/WithMoc.cpp", 'class Local : public QObject {\n    Q_OBJECT\n};\n'
                      '#include "WithMoc.moc"\n')
        assignment = self.tree.sort()
        self.assertIsNone(assignment["Models/EarlyMacro.cpp"])
        self.assertIsNone(assignment["Models/WithMoc.cpp"])
        self.assertIsNotNone(assignment["Models/TidyMacro.cpp"])
        # each goes last in its batch, so no batch holds two of them
        last = ["Models/UsesDirective.cpp", "Models/UsesDirective2.cpp", "Models/LateMacro.cpp"]
        batches = [assignment[path] for path in last if assignment[path]]
        self.assertEqual(len(batches), len(set(batches)), self.tree.report)
        with open(os.path.join(self.tree.dir.name, "batches.txt"), encoding="utf-8") as f:
            lines = [line.rstrip("\n").split("\t") for line in f]
        for path in last:
            entry = next(fields for fields in lines if fields[1] == path)
            if entry[0] != "-":
                self.assertEqual(entry[2:], ["last"])
                members = [fields for fields in lines if fields[0] == entry[0]]
                self.assertEqual(members[-1][1], path)

    def test_a_new_file_changes_its_own_batch_and_one_beside_it_at_most(self):
        for k in range(40):
            self.tree.add("Services/S%02d.cpp" % k, PLAIN.replace("Thing", "S%02d" % k))
        before = self.tree.sort()
        self.assertGreater(len(set(before.values())), 3)
        for name in ("S05b", "S12b", "S20b", "S33b", "S39b"):
            with self.subTest(new=name):
                tree = Tree()
                self.addCleanup(tree.dir.cleanup)
                for path in self.tree.paths + ["Services/%s.cpp" % name]:
                    tree.add(path, PLAIN)
                after = tree.sort()
                changed = {before[path] for path in before if after[path] != before[path]}
                self.assertLessEqual(len(changed), 2, (before, after))

    def test_an_edit_that_breaks_a_batch_is_caught_before_it_is_compiled(self):
        self.fill()
        self.tree.add("Models/Keeper.cpp", "namespace {\nint location() { return 1; }\n}\n")
        assignment = self.tree.sort()
        self.assertTrue(self.tree.together(assignment, "Models/Keeper.cpp", "Models/Plain1.cpp"))
        self.assertEqual(self.tree.check(), (0, True, False))

        self.tree.add("Models/Plain1.cpp", PLAIN + "int where() { return location(); }\n")
        result, checked, resort = self.tree.check()
        self.assertNotEqual(result, 0)
        self.assertFalse(checked)
        self.assertTrue(resort)
        assignment = self.tree.sort()
        self.assertFalse(self.tree.together(assignment, "Models/Keeper.cpp", "Models/Plain1.cpp"))
        self.assertEqual(self.tree.check(), (0, True, False))

    def test_the_libraries_sources_are_read_without_fault(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        for folder in ("App", "Features", "Models", "Platform", "Services", "Tools", "Utilities"):
            for dirpath, _, files in os.walk(os.path.join(root, folder)):
                for name in files:
                    if name.endswith(".cpp"):
                        with self.subTest(source=name):
                            UnityBatches.scan(os.path.join(dirpath, name))


if __name__ == "__main__":
    unittest.main()
