-- The demo sales database: customers under cities, countries and regions, products in
-- categories, orders over three years and @lines order lines. Every row is computed by
-- the server from its number, so the same @lines gives the same data on any machine.
-- Texts are stored in Windows-1250, as the program reads them. The caller sets @lines,
-- chooses the database and sends this file in UTF-8.

SET NAMES utf8mb4;
SET @orders = GREATEST(1, @lines DIV 5);

DROP TABLE IF EXISTS demo_info, pozycje, zamowienia, produkty, klienci, miesiace, liczby;

-- 0..999, crossed with itself for up to a million rows.
CREATE TABLE liczby (n INT PRIMARY KEY) ENGINE=InnoDB;
INSERT INTO liczby
  WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < 999) SELECT n FROM s;

-- Customers with their parent chain: region, country, city, customer.
CREATE TABLE klienci (
  id INT PRIMARY KEY,
  nazwa VARCHAR(80) NOT NULL,
  nadrzedny INT NULL
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_polish_ci;

INSERT INTO klienci VALUES
  (1, 'Europa Środkowa', NULL), (2, 'Europa Zachodnia', NULL), (3, 'Europa Północna', NULL),
  (11, 'Polska', 1), (12, 'Czechy', 1), (13, 'Słowacja', 1),
  (21, 'Niemcy', 2), (22, 'Austria', 2),
  (31, 'Litwa', 3), (32, 'Szwecja', 3),
  (101, 'Warszawa', 11), (102, 'Kraków', 11), (103, 'Łódź', 11), (104, 'Wrocław', 11),
  (105, 'Poznań', 11), (106, 'Gdańsk', 11), (107, 'Szczecin', 11), (108, 'Białystok', 11),
  (109, 'Praga', 12), (110, 'Brno', 12), (111, 'Ołomuniec', 12),
  (112, 'Bratysława', 13), (113, 'Koszyce', 13),
  (114, 'Berlin', 21), (115, 'Drezno', 21), (116, 'Lipsk', 21), (117, 'Monachium', 21),
  (118, 'Wiedeń', 22), (119, 'Graz', 22),
  (120, 'Wilno', 31), (121, 'Kowno', 31),
  (122, 'Sztokholm', 32), (123, 'Göteborg', 32), (124, 'Malmö', 32);

SET @cities = 24;
SET @customers = 400;
INSERT INTO klienci
  SELECT 1001 + n,
         CONCAT(ELT(1 + n % 10, 'Hurtownia', 'Sklep', 'Piekarnia', 'Drogeria', 'Księgarnia', 'Apteka',
                    'Kwiaciarnia', 'Cukiernia', 'Pracownia', 'Spółdzielnia'), ' ',
                ELT(1 + (n DIV 10) % 20, 'Kowalskiego', 'Nowaka', 'Wiśniewskiego', 'Wójcika',
                    'Kowalczyka', 'Kamińskiego', 'Lewandowskiego', 'Zielińskiego', 'Szymańskiego',
                    'Woźniaka', 'Dąbrowskiego', 'Kozłowskiego', 'Jankowskiego', 'Mazura',
                    'Wojciechowskiego', 'Kwiatkowskiego', 'Krawczyka', 'Kaczmarka', 'Piotrowskiego',
                    'Grabowskiego')),
         101 + (n * 7) % @cities
  FROM liczby WHERE n < @customers;

-- Products under their categories (ids below 100), with a list price.
CREATE TABLE produkty (
  id INT PRIMARY KEY,
  nazwa VARCHAR(60) NOT NULL,
  kategoria INT NULL,
  cena DECIMAL(10,2) NULL
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_polish_ci;

INSERT INTO produkty VALUES
  (1, 'Pieczywo', NULL, NULL), (2, 'Nabiał', NULL, NULL), (3, 'Napoje', NULL, NULL),
  (4, 'Słodycze', NULL, NULL), (5, 'Przyprawy', NULL, NULL), (6, 'Środki czystości', NULL, NULL),
  (101, 'Chleb żytni', 1, 6.49), (102, 'Bułka kajzerka', 1, 0.89),
  (103, 'Rogal świętomarciński', 1, 12.90), (104, 'Chałka z rodzynkami', 1, 7.29),
  (105, 'Masło ekstra', 2, 8.99), (106, 'Ser żółty', 2, 29.90),
  (107, 'Twaróg półtłusty', 2, 5.49), (108, 'Jogurt naturalny', 2, 2.19),
  (109, 'Woda źródlana', 3, 1.99), (110, 'Sok jabłkowy', 3, 4.79),
  (111, 'Kompot z wiśni', 3, 6.50), (112, 'Herbata czarna', 3, 11.30),
  (113, 'Czekolada gorzka', 4, 5.99), (114, 'Krówki', 4, 14.20),
  (115, 'Pierniki toruńskie', 4, 9.80), (116, 'Ptasie mleczko', 4, 13.49),
  (117, 'Sól kamienna', 5, 1.29), (118, 'Pieprz ziołowy', 5, 3.89),
  (119, 'Majeranek', 5, 2.59), (120, 'Papryka słodka', 5, 3.19),
  (121, 'Płyn do naczyń', 6, 7.99), (122, 'Proszek do prania', 6, 32.50),
  (123, 'Mydło szare', 6, 2.49), (124, 'Gąbki kuchenne', 6, 4.99);

-- Month names for the month numbers of the order dates.
CREATE TABLE miesiace (
  id INT PRIMARY KEY,
  nazwa VARCHAR(20) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_polish_ci;

INSERT INTO miesiace VALUES
  (1, 'styczeń'), (2, 'luty'), (3, 'marzec'), (4, 'kwiecień'), (5, 'maj'), (6, 'czerwiec'),
  (7, 'lipiec'), (8, 'sierpień'), (9, 'wrzesień'), (10, 'październik'), (11, 'listopad'),
  (12, 'grudzień');

-- Orders: a customer and a date in 2023-2025 each.
CREATE TABLE zamowienia (
  id INT PRIMARY KEY,
  klient INT NOT NULL,
  data DATE NOT NULL
) ENGINE=InnoDB;

INSERT INTO zamowienia
  SELECT n, 1001 + (n * 2654435761 + 97) % 4294967291 % @customers,
         DATE '2023-01-01' + INTERVAL ((n * 40503 + 11) % 65521) % 1096 DAY
  FROM (SELECT a.n * 1000 + b.n AS n FROM liczby a JOIN liczby b) s
  WHERE n < @orders;

-- Order lines: five to an order on average, a product, a quantity and an amount after a
-- discount of up to 15 percent.
CREATE TABLE pozycje (
  id INT PRIMARY KEY,
  zamowienie INT NOT NULL,
  produkt INT NOT NULL,
  ilosc DECIMAL(10,2) NOT NULL,
  kwota DECIMAL(12,2) NOT NULL
) ENGINE=InnoDB;

SELECT CONCAT('demo-data: ', @customers, ' customers, 24 products and ', @orders, ' orders made');

-- The block between "@repeat" and "@end" runs once per part of the order lines, with
-- @from and @to set by tools/demo-data.sh, which reports the count after each part.
-- @repeat
INSERT INTO pozycje
  SELECT s.n, s.n * @orders DIV @lines, p.id, s.q,
         ROUND(s.q * p.cena * (100 - (s.n * 31 + 7) % 16) / 100, 2)
  FROM (SELECT a.n * 1000 + b.n AS n,
               1 + ((a.n * 1000 + b.n) * 2246822519 + 3) % 4294967291 % 24 AS produkt,
               1 + ((a.n * 1000 + b.n) * 3266489917 + 5) % 4294967291 % 20 AS q
        FROM liczby a JOIN liczby b
        WHERE a.n BETWEEN @from DIV 1000 AND (@to - 1) DIV 1000) s
  JOIN produkty p ON p.id = 100 + s.produkt
  WHERE s.n >= @from AND s.n < @to AND s.n < @lines;
-- @end

DROP TABLE liczby;

-- Written last: a database that has it is complete.
CREATE TABLE demo_info (wiersze INT NOT NULL) ENGINE=InnoDB;
INSERT INTO demo_info VALUES (@lines);
