SELECT 1 AS x::y$N'z', 'a'N'b' FROM A -- c
(NOLOCK) WHERE x = :p