#!/usr/bin/env python3
"""What scripts/include-cycles finds in a source tree: cycles between folders, cycles among a
folder's classes (a header and its source together), the known cycles it lets pass, and the
include lines it shows for each step."""

import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "include-cycles")


class Tree:
    """Sources in a temporary folder laid out as the program's are."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()

    def add(self, path, *includes):
        full = os.path.join(self.dir.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
            for included in includes:
                f.write(f'#include "{included}"\n')
            f.write("#include <QString>\n")

    def check(self):
        """(exit code, printed lines)."""
        run = subprocess.run([SCRIPT, self.dir.name], capture_output=True, text=True,
                             check=False)
        return run.returncode, run.stdout.splitlines()


class IncludeCycles(unittest.TestCase):
    def test_includes_that_point_down_pass(self):
        tree = Tree()
        tree.add("Utilities/Clock.h")
        tree.add("Models/Task.cpp", "Models/Task.h", "Utilities/Clock.h")
        tree.add("Models/Task.h")
        tree.add("Services/Store.cpp", "Models/Task.h", "Platform/Files.h")
        tree.add("Platform/Files.h", "Utilities/Clock.h")
        tree.add("Features/Area/View.cpp", "Features/Area/Model.h", "Services/Store.h")
        tree.add("Features/Area/Model.h", "Models/Task.h")
        code, lines = tree.check()
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines, ["No include cycles but the known ones"])

    def test_a_cycle_between_folders_fails_with_its_include_lines(self):
        tree = Tree()
        tree.add("Services/Http.h")
        tree.add("Services/Store.cpp", "Platform/Files.h")
        tree.add("Platform/Files.h")
        # A sub-folder counts as its folder.
        tree.add("Platform/SignIn/Client.cpp", "Services/Http.h")
        code, lines = tree.check()
        self.assertEqual(code, 1, lines)
        self.assertIn("Folder cycle: Platform, Services", lines)
        self.assertIn('    Platform/SignIn/Client.cpp: #include "Services/Http.h"', lines)
        self.assertIn('    Services/Store.cpp: #include "Platform/Files.h"', lines)

    def test_features_are_folders_of_their_own(self):
        tree = Tree()
        tree.add("Features/Calendar/Week.cpp", "Features/Tasks/List.h")
        tree.add("Features/Tasks/List.cpp", "Features/Calendar/Week.h")
        code, lines = tree.check()
        self.assertEqual(code, 1, lines)
        self.assertIn("Folder cycle: Features/Calendar, Features/Tasks", lines)

    def test_a_cycle_among_a_features_classes_counts_header_and_source_as_one(self):
        tree = Tree()
        tree.add("Features/Notes/Undo.h", "Features/Notes/Editor.h")
        tree.add("Features/Notes/Editor.h")
        tree.add("Features/Notes/Editor.cpp", "Features/Notes/Editor.h", "Features/Notes/Undo.h")
        code, lines = tree.check()
        self.assertEqual(code, 1, lines)
        self.assertIn("Class cycle: Features/Notes/Editor, Features/Notes/Undo", lines)

    def test_the_lower_floors_classes_are_checked_among_themselves_with_their_sub_folders(self):
        tree = Tree()
        tree.add("Models/Coding.h", "Models/EnumCoding.h")
        tree.add("Models/EnumCoding.h")
        tree.add("Platform/Store/Reader.cpp", "Platform/Store/Expansion.h")
        tree.add("Platform/Store/Expansion.cpp", "Platform/Store/Reader.h")
        tree.add("Platform/Store.cpp", "Platform/Store/Reader.h")
        code, lines = tree.check()
        self.assertEqual(code, 1, lines)
        self.assertIn("Class cycle: Platform/Store/Expansion, Platform/Store/Reader", lines)
        self.assertNotIn("Models/Coding", "\n".join(lines))

    def test_a_known_cycle_and_a_part_of_it_pass_but_a_larger_one_fails(self):
        tree = Tree()
        tree.add("Features/TaskLists/TaskStore.cpp", "Features/TaskLists/TaskListsViewModel.h")
        tree.add("Features/TaskLists/TaskListsViewModel.cpp", "Features/TaskLists/TaskStore.h")
        code, lines = tree.check()
        self.assertEqual(code, 0, lines)
        self.assertIn("Class cycle (known): Features/TaskLists/TaskListsViewModel, "
                      "Features/TaskLists/TaskStore", lines)

        tree.add("Features/TaskLists/TaskListsViewModel.cpp", "Features/TaskLists/TaskStore.h",
                 "Features/TaskLists/TaskEditor.h")
        tree.add("Features/TaskLists/TaskEditor.cpp", "Features/TaskLists/TaskStore.h")
        code, lines = tree.check()
        self.assertEqual(code, 1, lines)

    def test_the_programs_own_sources_have_no_new_cycle(self):
        run = subprocess.run([SCRIPT], capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
