// The engine's tables on a PostgreSQL server: created from the engine's
// definitions, read back as the file reads them, and the server-side rules
// (identity keys, the row version trigger, the case-folding indexes).
#include "platform/dao/server/server_schema.h"

#include <gtest/gtest.h>

#include "platform/automation/text_compare.h"
#include "platform/dao/criteria/criteria.h"
#include "platform/dao/engine_error.h"
#include "platform/dao/server/server_errors.h"
#include "platform/dao/file_catalog.h"
#include "platform/dao/sqlite_handle.h"
#include "schema/schema.h"
#include "tests/platform/dao/engine_test_support.h"
#include "tests/platform/dao/server/server_test_support.h"
#include "tools/dbbuild/lexora_writer.h"

namespace {

using postgres::PostgresConnection;
using servertest::ScratchDatabase;

std::vector<dao::TableDefinition> programTables() {
  std::vector<dao::TableDefinition> tables;
  for (const schema::TableDefinition& table : schema::allTables()) tables.push_back(dbbuild::daoTableDefinition(table));
  return tables;
}

void expectEngineError(const std::function<void()>& call, int number, const std::string& text = {}) {
  try {
    call();
  } catch (const dao::EngineError& failure) {
    EXPECT_EQ(failure.number(), number) << failure.what();
    if (!text.empty()) {
      EXPECT_EQ(std::string(failure.what()), text);
    }
    return;
  }
  ADD_FAILURE() << "no engine error " << number;
}

// One statement in a transaction of its own, as the caller of the schema
// functions would run them.
template <class Work>
void inTransaction(PostgresConnection& connection, Work&& work) {
  connection.execute("BEGIN");
  try {
    work();
  } catch (...) {
    connection.execute("ROLLBACK");
    throw;
  }
  connection.execute("COMMIT");
}

std::string describe(const dao::ColumnSchema& c) {
  return c.name + " type=" + std::to_string(c.daoType) + " size=" + std::to_string(c.size) +
         " auto=" + std::to_string(c.autoIncrement) + " required=" + std::to_string(c.required) +
         " unique=" + std::to_string(c.unique) + " indexed=" + std::to_string(c.indexed) + " default=" +
         c.defaultValue + " format=" + c.format;
}

std::string describe(const dao::TableSchema& t) {
  std::string text = t.name + " sql=" + t.sqlName + " key=" + t.rowKeySql + " attributes=" +
                     std::to_string(t.attributes) + " version=" + std::to_string(t.hasRowVersion) +
                     " readOnly=" + std::to_string(t.alwaysReadOnly);
  for (const dao::ColumnSchema& column : t.columns) text += "\n  " + describe(column);
  return text;
}

TEST(ServerSchema, TheProgramsTablesReadBackAsTheFileReadsThem) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  inTransaction(connection, [&] { dao::server::createServerSchema(connection, programTables()); });

  enginetest::TemporaryFolder folder;
  const std::string path = folder.file("tables.mdb");
  dao::DatabaseBuilder builder = dao::DatabaseBuilder::createNew(path);
  for (const dao::TableDefinition& table : programTables()) builder.createTable(table);
  builder.commit();
  dao::SqliteConnection file(path, SQLITE_OPEN_READONLY);

  std::string serverTables;
  std::string fileTables;
  for (const dao::TableSummary& table : dao::server::listServerTables(connection))
    serverTables += table.name + "/" + std::to_string(table.attributes) + " ";
  for (const dao::TableSummary& table : dao::listTables(file)) {
    if (!table.name.starts_with("ZSys")) fileTables += table.name + "/" + std::to_string(table.attributes) + " ";
  }
  EXPECT_EQ(serverTables, fileTables);
  EXPECT_EQ(serverTables, "0_Data_Input/0 1_Li_Chang/0 2_Xian_Xiang/0 3_Ren_Zhi/0 4_Si_Bei/0 5_GN/0 ");

  for (const schema::TableDefinition& table : schema::allTables()) {
    // Names are found without regard to the case of ASCII letters.
    std::string lowered(table.name);
    for (char& c : lowered) c = automation::toLowerAscii(c);
    EXPECT_EQ(describe(*dao::server::loadServerTableSchema(connection, lowered)),
              describe(*dao::loadTableSchema(file, table.name)));
  }

  EXPECT_EQ(dao::server::serverSchemaVersion(connection), "1");
  const auto info = connection.query("SELECT string_agg(key || '=' || value, ' ' ORDER BY key) FROM zen_info");
  EXPECT_EQ(info.text(0, 0), "collating_order=1033 format_version=3.0 server_schema=1");
  // Values keep the file's stored representation.
  const auto types = connection.query(
      "SELECT string_agg(attname || ':' || format_type(atttypid, atttypmod), ' ' ORDER BY attnum) FROM pg_attribute "
      "WHERE attrelid = '\"1_Li_Chang\"'::regclass AND attnum > 0");
  EXPECT_EQ(types.text(0, 0), "ID:bigint Li_Chang:text Binary:integer Test:text zen_version:bigint");
}

TEST(ServerSchema, EveryTypeKeepsTheFilesStoredRepresentation) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  dao::TableDefinition table{.name = "Types", .columns = {}};
  const std::vector<std::pair<int, std::string>> types = {
      {dao::dbBoolean, "smallint"}, {dao::dbByte, "smallint"},  {dao::dbInteger, "smallint"},
      {dao::dbLong, "integer"},     {dao::dbCurrency, "bigint"}, {dao::dbSingle, "real"},
      {dao::dbDouble, "double precision"}, {dao::dbDate, "double precision"}, {dao::dbBinary, "bytea"},
      {dao::dbText, "text"},        {dao::dbLongBinary, "bytea"}, {dao::dbMemo, "text"}};
  std::string expected = "zen_row:bigint ";
  for (const auto& [type, sqlType] : types) {
    table.columns.push_back({.name = "c" + std::to_string(type), .type = type, .size = type == dao::dbText ? 20 : 0});
    expected += "c" + std::to_string(type) + ":" + sqlType + " ";
  }
  expected += "zen_version:bigint";
  inTransaction(connection, [&] { dao::server::createServerSchema(connection, {table}); });
  const auto stored = connection.query(
      "SELECT string_agg(attname || ':' || format_type(atttypid, atttypmod), ' ' ORDER BY attnum) FROM pg_attribute "
      "WHERE attrelid = '\"Types\"'::regclass AND attnum > 0");
  EXPECT_EQ(stored.text(0, 0), expected);
  // A table without an auto-increment field is keyed by the hidden column.
  EXPECT_EQ(dao::server::loadServerTableSchema(connection, "Types")->rowKeySql, "\"zen_row\"");
}

TEST(ServerSchema, RefusesWhatTheFileRefusesAndWhatTheServerWouldCutShort) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  inTransaction(connection, [&] { dao::server::createServerSchema(connection, {enginetest::peopleTable()}); });

  const auto refusedTable = [&](const dao::TableDefinition& table, int number, const std::string& text = {}) {
    expectEngineError([&] { inTransaction(connection, [&] { dao::server::createServerTable(connection, table); }); },
                      number, text);
  };
  dao::TableDefinition people = enginetest::peopleTable();
  people.name = "PEOPLE";
  refusedTable(people, 3010, "Table 'PEOPLE' already exists.");
  refusedTable({.name = "zen_mine", .columns = {{.name = "a"}}}, 3001);
  refusedTable({.name = "Twice", .columns = {{.name = "a"}, {.name = "A"}}}, 3191, "Field 'A' is defined more than once.");
  refusedTable({.name = "Auto", .columns = {{.name = "a", .type = dao::dbText, .autoIncrement = true}}}, 3259);
  refusedTable({.name = "Empty", .columns = {}}, 3001);
  refusedTable({.name = std::string(64, 'n'), .columns = {{.name = "a"}}}, 3001);
  refusedTable({.name = "LongField", .columns = {{.name = std::string(64, 'f')}}}, 3001);
  // A table of that name the engine does not list is not replaced.
  connection.execute("CREATE TABLE \"Foreign\" (x integer)");
  refusedTable({.name = "Foreign", .columns = {{.name = "a"}}}, 3010);
  // The schema is there once only.
  expectEngineError([&] { inTransaction(connection, [&] { dao::server::createServerSchema(connection, {}); }); },
                    3204, "Database already exists.");
  // Nothing of the refused tables was left behind.
  std::string listed;
  for (const dao::TableSummary& table : dao::server::listServerTables(connection)) listed += table.name + " ";
  EXPECT_EQ(listed, "People ");

  expectEngineError([&] { dao::server::loadServerTableSchema(connection, "Nobody"); }, 3078,
                    "Cannot find table or query 'Nobody'.");
  // Changed by another program behind the engine's back.
  connection.execute("ALTER TABLE \"People\" DROP COLUMN \"Note\"");
  expectEngineError([&] { dao::server::loadServerTableSchema(connection, "People"); }, 3265);
  connection.execute("DROP TABLE \"People\"");
  expectEngineError([&] { dao::server::loadServerTableSchema(connection, "People"); }, 3078);
}

TEST(ServerSchema, NoSchemaOnAnEmptyDatabase) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  EXPECT_EQ(dao::server::serverSchemaVersion(connection), std::nullopt);
  connection.execute("CREATE TABLE zen_info(key text PRIMARY KEY, value text NOT NULL)");
  EXPECT_EQ(dao::server::serverSchemaVersion(connection), std::nullopt);
}

TEST(ServerSchema, RowKeysKeepGivenNumbersAndAreNeverHandedOutTwice) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  inTransaction(connection, [&] { dao::server::createServerSchema(connection, {enginetest::peopleTable()}); });
  const auto schema = dao::server::loadServerTableSchema(connection, "People");
  const auto insert = [&](const std::optional<std::string>& id) {
    const std::string sql = id ? "INSERT INTO \"People\" (\"ID\", \"Name\") VALUES ($1, 'x') RETURNING \"ID\""
                               : "INSERT INTO \"People\" (\"Name\") VALUES ('x') RETURNING \"ID\"";
    return connection.query(sql, id ? std::vector<postgres::Parameter>{id} : std::vector<postgres::Parameter>{})
        .integer(0, 0);
  };
  // As a copy does: the keys as they are, then the numbering past them.
  EXPECT_EQ(insert("7"), 7);
  EXPECT_EQ(insert("40"), 40);
  dao::server::continueRowKeysPastHighest(connection, *schema);
  EXPECT_EQ(insert(std::nullopt), 41);
  EXPECT_EQ(insert(std::nullopt), 42);
  // The highest rows deleted: their numbers stay used, whether or not the
  // numbering is continued again.
  connection.execute("DELETE FROM \"People\" WHERE \"ID\" >= 40");
  dao::server::continueRowKeysPastHighest(connection, *schema);
  EXPECT_EQ(insert(std::nullopt), 43);
  // On an empty table the numbering starts at 1.
  inTransaction(connection, [&] {
    dao::server::createServerTable(connection, {.name = "Fresh", .columns = {{.name = "a"}}});
  });
  dao::server::continueRowKeysPastHighest(connection, *dao::server::loadServerTableSchema(connection, "Fresh"));
  EXPECT_EQ(connection.query("INSERT INTO \"Fresh\" (a) VALUES ('x') RETURNING zen_row").integer(0, 0), 1);
}

TEST(ServerSchema, EveryUpdateRaisesTheRowVersionUnlessItSetsItItself) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  inTransaction(connection, [&] { dao::server::createServerSchema(connection, {enginetest::peopleTable()}); });
  connection.execute("INSERT INTO \"People\" (\"Name\") VALUES ('a')");
  const auto version = [&] { return connection.query("SELECT zen_version FROM \"People\"").integer(0, 0); };
  EXPECT_EQ(version(), 0);
  // A writer that knows nothing of versions, even one that changes nothing.
  connection.execute("UPDATE \"People\" SET \"Name\" = 'b'");
  connection.execute("UPDATE \"People\" SET \"Name\" = \"Name\"");
  EXPECT_EQ(version(), 2);
  // The engine's own update raises it once, not twice.
  connection.execute("UPDATE \"People\" SET \"Name\" = 'c', zen_version = zen_version + 1");
  EXPECT_EQ(version(), 3);
}

TEST(ServerSchema, TextIndexesFoldAsciiLettersOnlyAndServePrefixRanges) {
  ScratchDatabase database;
  PostgresConnection connection = database.connect();
  inTransaction(connection, [&] {
    dao::server::createServerSchema(connection, programTables());
    dao::server::createServerTable(connection, enginetest::peopleTable());
  });
  // Code is unique: letter case of ASCII letters is ignored, other letters
  // are compared as they are (as the file's NOCASE does).
  connection.query("INSERT INTO \"People\" (\"Name\", \"Code\") VALUES ('a', $1), ('b', $2), ('c', $3)",
                   {"Abc", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"});
  try {
    connection.query("INSERT INTO \"People\" (\"Name\", \"Code\") VALUES ('d', 'aBC')");
    ADD_FAILURE() << "a code differing in letter case only was taken";
  } catch (const postgres::PostgresError& failure) {
    EXPECT_EQ(failure.sqlState(), "23505");
    expectEngineError([&] { dao::server::raiseServerFailure(failure, "s", "Code"); }, 3022,
                      "The changes were not saved: the value of field 'Code' is already in another record, and the "
                      "field does not allow duplicates.");
  }

  connection.execute(
      "INSERT INTO \"0_Data_Input\" (\"B5_Hex\") SELECT upper(to_hex(40000 + g)) FROM generate_series(1, 20000) g;"
      "ANALYZE \"0_Data_Input\"");
  // The condition FindFirst compiles for a prefix search of the search box.
  const dao::criteria::CompiledCriteria prefix = dao::criteria::compileCriteria(
      "B5_Hex Like 'a4*'", [](const std::string& name) { return dao::criteria::ResolvedColumn{name, dao::dbText}; },
      dao::criteria::SqlDialect::Postgres);
  std::vector<postgres::Parameter> parameters;
  for (const auto& parameter : prefix.parameters) parameters.push_back(dao::criteria::postgresParameterText(parameter));
  const std::string range = " FROM \"0_Data_Input\" WHERE " + prefix.whereSql;
  const auto plan = connection.query("EXPLAIN SELECT \"ID\"" + range, parameters);
  std::string planText;
  for (int row = 0; row < plan.rows(); ++row) planText += std::string(plan.text(row, 0)) + "\n";
  EXPECT_NE(planText.find("zen_ix_0_Data_Input_2"), std::string::npos) << planText;
  EXPECT_EQ(planText.find("Seq Scan"), std::string::npos) << planText;
  EXPECT_EQ(connection.query("SELECT count(*)" + range, parameters).integer(0, 0), 256);
}

TEST(ServerErrors, ConnectFailuresNameTheServerButNoPassword) {
  EXPECT_EQ(postgres::PostgresConnection::describeServer("postgresql://ann:secret@db.example:5433/lexora"),
            "lexora on db.example:5433");
  EXPECT_EQ(postgres::PostgresConnection::describeServer("host=/run/pg port=5440 dbname=x password=secret"),
            "x on /run/pg:5440");
  EXPECT_EQ(postgres::PostgresConnection::describeServer("service=team"), "service team");

  const auto connectError = [](const std::string& connectionString) -> dao::EngineError {
    try {
      PostgresConnection::open(connectionString);
    } catch (const postgres::PostgresError& failure) {
      try {
        dao::server::raiseConnectFailure(failure, dao::server::serverName(connectionString));
      } catch (const dao::EngineError& error) {
        return error;
      }
    }
    return dao::EngineError(0, "connected");
  };
  const std::string server = servertest::testServer();
  const std::string host = std::string(std::getenv("PGHOST")) + ":" + std::getenv("PGPORT");

  const dao::EngineError missing = connectError(server + " dbname=nowhere password=secret");
  EXPECT_EQ(missing.number(), 3024);
  EXPECT_EQ(std::string(missing.what()).rfind("The database server has no such database (nowhere on " + host + "): ", 0), 0u)
      << missing.what();

  const dao::EngineError stranger = connectError(server + " user=stranger password=secret");
  EXPECT_EQ(stranger.number(), 3029);
  EXPECT_EQ(std::string(stranger.what()).find("The database server ("), 0u) << stranger.what();

  const dao::EngineError unreachable = connectError("host=/nonexistent-socket-folder port=5999 dbname=lexora password=secret");
  EXPECT_EQ(unreachable.number(), 3151);
  EXPECT_EQ(std::string(unreachable.what()).rfind("Cannot reach the database server (lexora on /nonexistent-socket-folder:5999): ", 0), 0u)
      << unreachable.what();
  for (const dao::EngineError* error : {&missing, &stranger, &unreachable})
    EXPECT_EQ(std::string(error->what()).find("secret"), std::string::npos) << error->what();
}

}  // namespace
