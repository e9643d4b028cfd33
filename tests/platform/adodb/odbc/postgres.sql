-- The test database of the ODBC tests, loaded into the throwaway PostgreSQL cluster that
-- scripts/odbc-services starts: Cyrillic names and values, dates, timestamps, NULLs,
-- numerics and booleans, a view, and a table with one column of each common type.

CREATE TABLE "Сотрудники" (
  "Код" integer PRIMARY KEY,
  "Имя" text NOT NULL,
  "Отдел" varchar(40),
  "Оклад" numeric(12, 2),
  "Ставка" double precision,
  "Дата приёма" date,
  "Изменено" timestamp,
  "Активен" boolean
);

INSERT INTO "Сотрудники" VALUES
  (1, 'Иванов Пётр', 'Бухгалтерия', 45000.50, 1.0, '2013-12-25', '2013-12-25 09:30:15', true),
  (2, 'Смирнова Анна', 'Склад', 38000.00, 0.5, '2014-01-01', '2014-01-01 00:00:00', false),
  (3, 'O''Brien', NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 'Ёлкин Фёдор', 'Склад', -1250.75, 0.25, '1899-12-30', '1900-03-01 12:00:00', true);

CREATE VIEW "Склад" AS
  SELECT "Код", "Имя", "Оклад" FROM "Сотрудники" WHERE "Отдел" = 'Склад';

CREATE TABLE types (
  id serial PRIMARY KEY,
  small_value smallint,
  int_value integer,
  big_value bigint,
  real_value real,
  double_value double precision,
  numeric_value numeric(20, 4),
  money_value money,
  bool_value boolean,
  date_value date,
  timestamp_value timestamp,
  timestamptz_value timestamp with time zone,
  time_value time,
  char_value char(5),
  varchar_value varchar(20),
  text_value text
);

INSERT INTO types (small_value, int_value, big_value, real_value, double_value, numeric_value,
                   money_value, bool_value, date_value, timestamp_value, timestamptz_value,
                   time_value, char_value, varchar_value, text_value)
VALUES
  (-7, 2147483647, 9007199254740993, 1.5, 0.1, 12345678.9012, 1234.56, true, '2024-02-29',
   '2024-02-29 23:59:59', '2024-02-29 23:59:59+00', '06:00:00', 'ab', 'Привет', 'мир'),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
