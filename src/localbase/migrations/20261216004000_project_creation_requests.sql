-- A project insert carries an id the client made for that one creation; a retry of the same
-- creation (after a time-out while the first insert may still have landed) meets the existing row
-- instead of adding a second project.
alter table public.projects add column creation_request_id uuid;
alter table public.projects add constraint projects_creation_request_id_key unique (creation_request_id);
