DELETE FROM Accounts -- old rows
WITH (ROWLOCK) WHERE AccountNumber = :n