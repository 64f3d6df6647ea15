// The makebook command on files a transcript cannot hold: lines of thousands of moves and
// Apery books made from the key rule. The built engine runs in a fresh folder per test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../board/board_test_support.h"
#include "../support/engine_process.h"
#include "../support/scratch_folder.h"
#include "apery_fixture.h"
#include "game_line.h"
#include "usi/output_lock.h"
#include "usi/usi_text.h"

namespace {

// A test writes its input files, passes all its commands to one engine process that works in the
// same folder, and reads the results back once that process has ended. File names in the commands
// can therefore be relative, and a later command can use what an earlier one wrote.
class MakebookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    init_board_once();
    ASSERT_FALSE(folder_.path.empty());
  }

  void write_file(const std::string& name, const std::string& text) { folder_.write(name, text); }
  std::vector<std::string> file_lines(const std::string& name) { return folder_.lines(name); }
  // The engine's output for the commands, after it ends at the end of its input.
  std::vector<std::string> run(const std::vector<std::string>& commands) {
    EngineProcess engine({}, folder_.path);
    for (const std::string& c : commands) engine.send(c);
    // The end of input is what makes the engine finish, so without this the loop below would wait
    // until the deadline.
    engine.close_input();
    // One deadline covers both the reading and the exit, so the limit of 240 seconds holds for the
    // whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    std::vector<std::string> lines;
    // The body is empty because read_more itself appends to lines; it is called until it reports
    // that nothing more will come.
    while (engine.read_more(lines, deadline)) {
    }
    EXPECT_EQ(engine.wait_exit(deadline), "exit 0");
    return lines;
  }
  // Compares whole lines, so a message with anything before or after the wanted text does not
  // count.
  static bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& l : lines)
      if (l == wanted) return true;
    return false;
  }
  // Counts position lines, which is the number of positions in a book file; the space in the
  // prefix leaves out a bare "sfen".
  static int sfen_lines(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines) n += l.compare(0, 5, "sfen ") == 0;
    return n;
  }

  ScratchFolder folder_{"makebook"};
};

std::string apery_record(uint64_t key, uint16_t move, uint16_t count, int32_t score) {
  return apery_record_bytes({{key, move, count, score}});
}

// A record of count 1 and score 0 for each move of a line, at the position before it.
std::string line_records(const std::vector<Move>& moves) {
  const AperyKeyRule keys;
  Line replay;
  std::string apery;
  for (Move m : moves) {
    // The key has to be taken before the move is played, since a record belongs to the position in
    // which its move is chosen.
    apery += apery_record(keys.key(replay.pos), apery_move(m), 1, 0);
    replay.play(m);
  }
  return apery;
}

// Moves in USI text from the start position.
std::vector<Move> line_moves(const std::vector<std::string>& texts) {
  Line line;
  // Each text is parsed in the position that the earlier moves have reached, so parsing and
  // playing must alternate.
  for (const std::string& t : texts) line.play(USI::parse_move(line.pos, t));
  return line.moves;
}

// The same line is given once as USI text and once as Apery records, and each sub-command has to
// follow it to its end. The limits of 5000 lie well above the 1200 plies, so they cut nothing off.
TEST_F(MakebookFiles, LinesOfThousandsOfPliesWalkInEverySubCommand) {
  constexpr int plies = 1200;
  Line line;
  ASSERT_TRUE(random_line(line, plies, 20261222));
  write_file("long.sfen", line.text() + "\n");
  write_file("start.sfen", "startpos\n");
  write_file("long.bin", line_records(line.moves));

  // The order matters: from_sfen makes the long.db that the next two commands read, and
  // IgnoreBookPly is switched on only for the last conversion.
  const auto out = run({"makebook from_sfen long.sfen long.db moves 5000",
                        "makebook build_tree long.db tree.db max_game_ply 5000",
                        "makebook extend_tree long.db start.sfen ext.sfen max_game_ply 5000",
                        "makebook convert_from_apery long.bin conv.db", "IgnoreBookPly true",
                        "makebook convert_from_apery long.bin conv_any.db"});
  // The last move of the line only serves as a ponder.
  EXPECT_EQ(sfen_lines(file_lines("long.db")), plies - 1);
  // The random line never returns to a position, so positions and book moves correspond one to
  // one: 1200 moves give 1199 here.
  EXPECT_EQ(sfen_lines(file_lines("tree.db")), plies - 1);
  // Extending the bare start position follows the book move by move, so the result is the line
  // without its last move, the one that has no book entry.
  const std::string expected = [&] {
    std::string t = "startpos moves";
    for (int i = 0; i + 1 < plies; ++i) t += " " + move_to_usi(line.moves[i]);
    return t;
  }();
  EXPECT_EQ(file_lines("ext.sfen"), std::vector<std::string>{expected});
  // Here the last move has a record of its own, so all 1200 positions appear, and ignoring the
  // move number merges none of them.
  EXPECT_EQ(sfen_lines(file_lines("conv.db")), plies);
  EXPECT_EQ(sfen_lines(file_lines("conv_any.db")), plies);
  EXPECT_TRUE(has_line(out, "done."));
}

// 2000 moves with an unbounded move count: the rooks go back and forth.
TEST_F(MakebookFiles, FromSfenTakesALineOfTwoThousandMoves) {
  std::string text = "startpos moves";
  // Four plies lead back to the start position, so 500 rounds make 2000 moves but only four
  // different positions.
  for (int i = 0; i < 500; ++i) text += " 2h3h 8b7b 3h2h 7b8b";
  write_file("cycle.sfen", text + "\n");
  // The limit is the largest int32_t, so a sum that adds to it would overflow. Each move is listed
  // with a count of 1 although the line plays it 500 times.
  run({"makebook from_sfen cycle.sfen cycle.db moves 2147483647"});
  // One move-number variant per position: the first.
  EXPECT_EQ(file_lines("cycle.db"),
            (std::vector<std::string>{
                "#QUORVANTA-DB2016 1.00",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B4R2/LNSGKGSNL w - 2",
                "8b7b 3h2h 0 32 1",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                "2h3h 8b7b 0 32 1",
                "sfen lnsgkgsnl/2r4b1/ppppppppp/9/9/9/PPPPPPPPP/1B4R2/LNSGKGSNL b - 3",
                "3h2h 7b8b 0 32 1",
                "sfen lnsgkgsnl/2r4b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 4",
                "7b8b 2h3h 0 32 1",
            }));
}

TEST_F(MakebookFiles, ConvertFromAperyListsRecordsInBookOrderWithTheBestReplyAsPonder) {
  const AperyKeyRule keys;
  Line line;
  const uint64_t start = keys.key(line.pos);
  const Move m7g7f     = USI::parse_move(line.pos, "7g7f");
  const Move m2g2f     = USI::parse_move(line.pos, "2g2f");
  // Parsed without a position because it is no legal move there: the king would cross the whole
  // board from 5i to 5a.
  const Move m5i5a     = USI::parse_move16("5i5a");
  line.play(m7g7f);
  // This is White's reply, so it can be parsed only after 7g7f has been played; from here on the
  // key of line.pos is that of the second position.
  const Move m3c3d = USI::parse_move(line.pos, "3c3d");
  // The start position's records stand with the lower count first, so the expected order shows
  // that the converter sorts them. Nothing leads to the key 12345, so that record is read but
  // never written.
  write_file("book.bin.src", apery_record(start, apery_move(m2g2f), 1, -5) +
                                 apery_record(start, apery_move(m7g7f), 3, 10) +
                                 apery_record(keys.key(line.pos), apery_move(m3c3d), 2, 0) +
                                 apery_record(12345, apery_move(m3c3d), 7, 7));
  // A record that is no move of the start position: the start belongs to another position.
  write_file("collision.bin", apery_record(start, apery_move(m7g7f), 3, 10) +
                                  apery_record(start, uint16_t(m5i5a), 1, 0));
  // The target already has content, which must survive a conversion that finds no position.
  write_file("kept.db", "keep\n");
  const auto out = run({"makebook convert_from_apery book.bin.src conv.db",
                        "makebook convert_from_apery collision.bin kept.db"});
  EXPECT_EQ(file_lines("conv.db"),
            (std::vector<std::string>{
                "#QUORVANTA-DB2016 1.00",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
                "3c3d none 0 1 2",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                "7g7f 3c3d 10 1 3",
                "2g2f none -5 1 1",
            }));
  // Four records, but three different keys: the start position has two of them.
  EXPECT_TRUE(has_line(out, "size of apery book = 3"));
  EXPECT_TRUE(has_line(out, "Error! : no position in collision.bin"));
  // Searched as a part of a line, because the summary has more text around these numbers.
  bool collision_counted = false;
  for (const std::string& l : out)
    collision_counted |=
        l.find("size of converted book = 0, # hash collisions detected = 1") != std::string::npos;
  EXPECT_TRUE(collision_counted);
  EXPECT_EQ(file_lines("kept.db"), std::vector<std::string>{"keep"});
}

// Books that a careless or hostile tool may write: each converts what fits, and the engine
// ends normally.
TEST_F(MakebookFiles, ConvertFromAperyEndsOnHostileBooks) {
  // Ten legal moves in a row, so the intact records would give ten positions.
  const std::vector<Move> ten =
      line_moves({"7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e", "6i7h", "4a3b", "2e2d", "2c2d"});
  const std::string records = line_records(ten);
  const AperyKeyRule keys;
  // After five moves this is the position whose own record holds the sixth move, 8d8e; the misfits
  // are added under the same key.
  Line fifth;
  for (int i = 0; i < 5; ++i) fifth.play(ten[i]);
  // 5e5d moves nothing; a square number of 127 names no square at all.
  const std::string misfit = apery_record(keys.key(fifth.pos), uint16_t(40 | 39 << 7), 1, 0) +
                             apery_record(keys.key(fifth.pos), uint16_t(127 | 127 << 7), 1, 0);
  std::vector<std::string> cycle_moves;
  for (int i = 0; i < 3; ++i)
    cycle_moves.insert(cycle_moves.end(), {"2h3h", "8b7b", "3h2h", "7b8b"});
  struct Case {
    const char* name;
    std::string bytes;
    int positions, collisions;
  };
  // Losing seven bytes spoils only the last record, which leaves nine positions. The misfits make
  // the sixth position count as a collision; the later ones are reached only through it, so five
  // remain. Seven bytes alone are less than one record. The cycle plays three rounds over the same
  // four positions.
  const Case cases[] = {
      {"cut.bin", records.substr(0, records.size() - 7), 9, 0},
      {"misfit.bin", records + misfit, 5, 1},
      {"stub.bin", records.substr(0, 7), 0, 0},
      {"cycle.bin", line_records(line_moves(cycle_moves)), 4, 0},
  };
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    write_file(c.name, c.bytes);
    commands.push_back(std::string("makebook convert_from_apery ") + c.name + " " + c.name + ".db");
  }
  // All the books go through one engine process, so a bad one must not keep the next from being
  // converted.
  const auto out = run(commands);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sfen_lines(file_lines(c.name + std::string(".db"))), c.positions);
    bool summary = false;
    for (const std::string& l : out)
      summary |=
          l.find(text_of(", size of converted book = ", c.positions,
                         ", # hash collisions detected = ", c.collisions)) != std::string::npos;
    EXPECT_TRUE(summary);
  }
  // A file too short for a single record ends in this error, not in a crash.
  EXPECT_TRUE(has_line(out, "Error! : no position in stub.bin"));
  // The rooks' round trip: each position once, under its first move number, with its reply.
  EXPECT_EQ(file_lines("cycle.bin.db"),
            (std::vector<std::string>{
                "#QUORVANTA-DB2016 1.00",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B4R2/LNSGKGSNL w - 2",
                "8b7b 3h2h 0 1 3",
                "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                "2h3h 8b7b 0 1 3",
                "sfen lnsgkgsnl/2r4b1/ppppppppp/9/9/9/PPPPPPPPP/1B4R2/LNSGKGSNL b - 3",
                "3h2h 7b8b 0 1 3",
                "sfen lnsgkgsnl/2r4b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 4",
                "7b8b 2h3h 0 1 3",
            }));
}

}  // namespace
